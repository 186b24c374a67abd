// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPoint>

class QAbstractItemView;
class QComboBox;
class QWidget;

namespace lite {

// A C++ object bound to one control of a dialog by the data exchange; it
// acts on the control and may take over some of its events.
class CControl {
public:
    virtual ~CControl() = default;

    // Binds this object to control, once.
    virtual void SubclassWindow(QWidget *control) { m_hWnd = control; }
    QWidget *GetSafeHwnd() const { return m_hWnd; }

protected:
    QWidget *m_hWnd = nullptr;
};

class CComboBox : public CControl {
public:
    // The selected item, or -1 when none is.
    int GetCurSel() const;
    void SetCurSel(int index);

private:
    QComboBox *Combo() const;
};

// A list of lines. What the lines hold is up to the class that binds it: it
// gives the view its model.
class CListBox : public QObject, public CControl {
    Q_OBJECT
public:
    void SubclassWindow(QWidget *control) override;

    int GetCount() const;
    // Selects line index alone and scrolls it into view.
    void SetCurSel(int index);

protected:
    QAbstractItemView *ListView() const;

    // A right-button press at point, in the list's client coordinates.
    virtual void OnRButtonDown(QPoint point);
    // What a list box does itself with a right-button press: it takes the
    // focus and leaves the selection as it is.
    void DefaultRButtonDown();

    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace lite
