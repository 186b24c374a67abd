// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScopeView.h"

#include "StatusBar.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>

namespace testsupport {
namespace {

bool TestSettings()
{
    QStandardPaths::setTestModeEnabled(true);
    return true;
}

} // namespace

ScopeView::ScopeView(bool strictDbc) : window(strictDbc)
{
    static const bool settings = TestSettings();
    Q_UNUSED(settings);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("the scope's window was never shown");
}

QLineEdit *ScopeView::Edit(const char *name) { return window.findChild<QLineEdit *>(name); }
QSpinBox *ScopeView::Spin(const char *name) { return window.findChild<QSpinBox *>(name); }
QPushButton *ScopeView::Button(const char *name) { return window.findChild<QPushButton *>(name); }

void ScopeView::Type(QWidget *field, const QString &text)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void ScopeView::ConnectTo(quint16 devicePort, quint16 hostPort)
{
    // Nothing may leave this machine: the address goes in first.
    Type(Edit("DeviceAddress"), QStringLiteral("127.0.0.1"));
    Type(Spin("DevicePort"), QString::number(devicePort));
    Type(Spin("HostPort"), QString::number(hostPort));
    QTest::mouseClick(Button("Connect"), Qt::LeftButton);
}

bool ScopeView::LoadDbc(const QString &argument)
{
    window.LoadDbc(argument);
    return QTest::qWaitFor([this] { return !window.Loading(); });
}

int ScopeView::RowCount() { return window.Tree()->model()->rowCount(); }

QStringList ScopeView::Row(int row)
{
    QStringList cells;
    const QAbstractItemModel *model = window.Tree()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        cells << model->index(row, column).data().toString();
    return cells;
}

int ScopeView::FindRow(const QString &channel, const QString &id)
{
    for (int row = 0; row < RowCount(); ++row) {
        const QStringList cells = Row(row);
        if (cells[0] == channel && cells[1] == id)
            return row;
    }
    return -1;
}

QList<QPair<QString, QString>> ScopeView::Signals(int row)
{
    QList<QPair<QString, QString>> found;
    const QAbstractItemModel *model = window.Tree()->model();
    const QModelIndex parent = model->index(row, 0);
    for (int child = 0; child < model->rowCount(parent); ++child)
        found << qMakePair(model->index(child, scope::MessageModel::MessageColumn, parent).data().toString(),
                           model->index(child, scope::MessageModel::DataColumn, parent).data().toString());
    return found;
}

void ScopeView::Tick(int row, int signal)
{
    QTreeView *tree = window.Tree();
    const QModelIndex parent = tree->model()->index(row, 0);
    tree->expand(parent);
    tree->setFocus();
    tree->setCurrentIndex(tree->model()->index(signal, scope::MessageModel::MessageColumn, parent));
    QTest::keyClick(tree, Qt::Key_Space);
}

QString ScopeView::Panel(int index) { return window.findChild<platform::StatusBar *>("Status")->PanelText(index); }

} // namespace testsupport
