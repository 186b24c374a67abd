// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CanFrame.h"
#include "GatewayReceiver.h"
#include "TesterConnection.h"
#include "TrafficQueue.h"
#include "TrafficTable.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace tester {
namespace Ui {
class TMainForm;
}

class Sender;

// The tester's one window: connection fields, frame composer, a traffic
// table per channel and four counters in the status bar. Every change to a
// control is made here, on the window thread, from what the receiver and the
// senders queue.
class TMainForm : public QWidget {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    void ButtonConnectClick();
    void ButtonSendClick();
    void ButtonClearClick();
    void FormCreate();
    void FormClose();

    bool Connected() const { return connected; }
    bool Sending() const { return sending; }
    // The open connection, or null.
    std::shared_ptr<const TesterConnection> Connection() const { return connection; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Connect();
    void Disconnect();
    void TearDown();
    void StartRun();
    void EndRun();
    void ScheduleDrain();
    void Drain();
    void ShowCounts();
    std::uint16_t ClassifyingPort() const;

    std::uint32_t &SentTotal(int channel) { return channel ? Can1SentTotal : Can0SentTotal; }
    std::uint32_t &ReceivedTotal(int channel)
    {
        return channel ? Can1ReceivedTotal : Can0ReceivedTotal;
    }
    std::uint32_t &RunSent(int channel) { return channel ? Can1RunSent : Can0RunSent; }

    std::unique_ptr<Ui::TMainForm> ui;
    TrafficModel *Tables[2];
    bool connected = false;
    bool sending = false;
    std::shared_ptr<const TesterConnection> connection;
    std::shared_ptr<TrafficQueue> queue;
    QTimer drainTimer;
    QElapsedTimer sinceDrain;
    TrafficQueue::Batch batch;
    std::vector<TrafficRun> shown[2]; // what a drain lists, per channel
    std::unique_ptr<traffic::GatewayReceiver> receiver;
    std::unique_ptr<Sender> sender;
    std::uint32_t run = 0;
    protocol::TCanFrame ComposedFrame{};
    std::uint32_t Can0SentTotal = 0;
    std::uint32_t Can0ReceivedTotal = 0;
    std::uint32_t Can1SentTotal = 0;
    std::uint32_t Can1ReceivedTotal = 0;
    std::uint32_t Can0RunSent = 0;
    std::uint32_t Can1RunSent = 0;
};

} // namespace tester
