// SPDX-License-Identifier: GPL-3.0-or-later
#include "DataExchange.h"

#include "Application.h"
#include "Controls.h"
#include "Dialog.h"
#include "MessageBoxes.h"

#include <QLineEdit>
#include <limits>
#include <optional>

namespace lite {
namespace {

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Blanks, an optional sign, decimal digits and blanks, in 32 bits.
std::optional<int> DialogInteger(const QString &text)
{
    qsizetype pos = 0;
    qsizetype end = text.size();
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    while (end > pos && IsBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (pos < end && (text[pos] == u'-' || text[pos] == u'+')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    if (pos == end)
        return std::nullopt;
    const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                     : std::numeric_limits<int>::max();
    long long value = 0;
    for (; pos < end; ++pos) {
        const char16_t c = text[pos].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return int(negative ? -value : value);
}

QLineEdit *Edit(QWidget *control) { return static_cast<QLineEdit *>(control); }

} // namespace

QWidget *CDataExchange::PrepareCtrl(int id)
{
    prepared = m_pDlgWnd->GetDlgItem(id);
    return prepared;
}

void CDataExchange::Fail()
{
    prepared->setFocus(Qt::OtherFocusReason);
    if (auto *edit = qobject_cast<QLineEdit *>(prepared))
        edit->selectAll();
    throw DataExchangeFailed();
}

void DDX_Control(CDataExchange *pDX, int id, CControl &control)
{
    if (!control.GetSafeHwnd())
        control.SubclassWindow(pDX->PrepareCtrl(id));
}

void DDX_Text(CDataExchange *pDX, int id, QString &value)
{
    QLineEdit *edit = Edit(pDX->PrepareCtrl(id));
    if (pDX->m_bSaveAndValidate)
        value = edit->text();
    else
        edit->setText(value);
}

void DDX_Text(CDataExchange *pDX, int id, int &value)
{
    QLineEdit *edit = Edit(pDX->PrepareCtrl(id));
    if (!pDX->m_bSaveAndValidate) {
        edit->setText(QString::number(value));
        return;
    }
    const std::optional<int> typed = DialogInteger(edit->text());
    if (!typed) {
        platform::ShowFixedBox(QStringLiteral("请输入一个整数。"), platform::ApplicationTitle(),
                               platform::BoxIcon::Warning);
        pDX->Fail();
    }
    value = *typed;
}

} // namespace lite
