#pragma once

#include "TesterConnection.h"

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>

namespace Ui {
class TMainForm;
}

namespace tester {

class TrafficModel;

// The tester's one window: connection fields, frame composer, a traffic
// table per channel and four counters in the status bar.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    void ButtonConnectClick();
    void FormCreate();
    void FormClose();

    bool Connected() const { return connected.load(); }
    bool Sending() const { return sending.load(); }
    // The open connection, or null.
    std::shared_ptr<const TesterConnection> Connection() const { return connection; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Connect();
    void Disconnect();
    void TearDown();
    void SetCountPanel(int panel, std::uint32_t count);

    std::unique_ptr<Ui::TMainForm> ui;
    TrafficModel *Tables[2];
    std::atomic<bool> connected{false};
    std::atomic<bool> sending{false};
    std::shared_ptr<const TesterConnection> connection;
    std::uint32_t Can0SentTotal = 0;
    std::uint32_t Can0ReceivedTotal = 0;
    std::uint32_t Can1SentTotal = 0;
    std::uint32_t Can1ReceivedTotal = 0;
};

} // namespace tester
