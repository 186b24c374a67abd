// SPDX-License-Identifier: GPL-3.0-or-later
#include "DbcWarningsDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace scope {

DbcWarningsDialog::DbcWarningsDialog(QWidget *parent) : QDialog(parent), list(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("DbcWarnings"));
    setWindowTitle(tr("DBC Warnings"));
    setAccessibleName(tr("DBC warnings"));
    list->setObjectName(QStringLiteral("DbcWarningList"));
    list->setAccessibleName(tr("Warnings of the DBC files"));
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    resize(760, 320);
}

void DbcWarningsDialog::SetWarnings(const QStringList &lines, int count)
{
    const QString summary = count == 0 ? tr("The DBC files in use hold no warnings.")
                            : (count == 1 ? tr("1 warning") : tr("%1 warnings").arg(count))
            + tr(": each statement named was skipped or read as said, the rest of its file used.");
    list->setPlainText(summary + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

} // namespace scope
