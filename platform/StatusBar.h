// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QWidget>

class QLabel;

namespace platform {

// A status bar of text panels of fixed widths, laid out from the left; the
// last panel reaches the right end of the bar. Each panel is a label, so its
// text is what a screen reader finds.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    void SetPanelWidths(const QList<int> &widths);
    int PanelCount() const { return int(panels.size()); }
    QLabel *Panel(int index) const { return panels.at(index); }
    void SetPanelText(int index, const QString &text);
    QString PanelText(int index) const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Place();

    QList<QLabel *> panels;
    QList<int> widths;
};

} // namespace platform
