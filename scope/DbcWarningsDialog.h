// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;

namespace scope {

// File > DBC Warnings: what the DBC files in use say of the statements they
// skipped or read in a way of their own, as corvane-cli dbc prints it, in a
// text that can be selected and copied. It stays open beside the window.
class DbcWarningsDialog : public QDialog {
    Q_OBJECT
public:
    explicit DbcWarningsDialog(QWidget *parent);

    // lines as DbcSet::Warnings gives them, count as DbcSet::WarningCount.
    void SetWarnings(const QStringList &lines, int count);

private:
    QPlainTextEdit *list;
};

} // namespace scope
