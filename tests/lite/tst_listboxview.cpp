// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListBoxView.h"

#include <QAbstractListModel>
#include <QScrollBar>
#include <QTest>

using lite::ListBoxView;

namespace {

// Rows numbered "0", "1", …; counts every index the view asks for.
class CountingModel : public QAbstractListModel {
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : rows;
    }
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override
    {
        ++asked;
        return QAbstractListModel::index(row, column, parent);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
    }
    void Append(int count)
    {
        beginInsertRows({}, rows, rows + count - 1);
        rows += count;
        endInsertRows();
    }

    mutable long long asked = 0;
    int rows = 0;
};

// A list box view of 30 lines' height over the counting model.
struct Fixture {
    Fixture()
    {
        view.setModel(&model);
        view.resize(200, view.fontMetrics().height() * 30 + 2 * view.frameWidth());
        view.show();
    }
    void SelectLast()
    {
        const QModelIndex last = model.index(model.rows - 1, 0);
        view.setCurrentIndex(last);
        view.scrollTo(last);
    }
    CountingModel model;
    ListBoxView view;
};

} // namespace

class TestListBoxView : public QObject {
    Q_OBJECT
private slots:
    void changesLookOnlyAtTheLinesInSight();
    void lastLineSelectedIsInSight_data();
    void lastLineSelectedIsInSight();
};

void TestListBoxView::changesLookOnlyAtTheLinesInSight()
{
    Fixture list;
    list.model.Append(200000);
    list.SelectLast();
    list.view.viewport()->repaint();
    list.model.asked = 0;
    for (int i = 0; i < 10; ++i) {
        list.model.Append(1);
        list.SelectLast();
        QCoreApplication::processEvents();
        list.view.viewport()->repaint();
    }
    // Ten appends, each painting some thirty lines: nowhere near a walk
    // over 200,000 rows.
    QVERIFY2(list.model.asked < 10 * 200, qPrintable(QString::number(list.model.asked)));
}

void TestListBoxView::lastLineSelectedIsInSight_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("topRow");
    QTest::newRow("fewer than fit") << 10 << 0;
    QTest::newRow("exactly as many as fit") << 30 << 0;
    QTest::newRow("one more") << 31 << 1;
    QTest::newRow("a million") << 1000000 << 1000000 - 30;
}

void TestListBoxView::lastLineSelectedIsInSight()
{
    QFETCH(int, rows);
    QFETCH(int, topRow);
    Fixture list;
    list.model.Append(rows);
    list.SelectLast();
    QCoreApplication::processEvents();
    QCOMPARE(list.view.verticalScrollBar()->value(), topRow);
    const QRect last = list.view.visualRect(list.model.index(rows - 1, 0));
    QVERIFY(list.view.viewport()->rect().contains(last));
    QCOMPARE(list.view.indexAt(last.center()).row(), rows - 1);
    QCOMPARE(list.view.indexAt(QPoint(1, 1)).row(), topRow);
    QCOMPARE(list.view.selectionModel()->selectedIndexes(), {list.model.index(rows - 1, 0)});
}

QTEST_MAIN(TestListBoxView)
#include "tst_listboxview.moc"
