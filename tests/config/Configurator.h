#pragma once

#include "MainForm.h"
#include "StatusBar.h"
#include "TNMUDP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The configurator's window aimed at a gateway on 127.0.0.1, clicked as a
// user clicks it.
struct Configurator {
    Configurator()
    {
        Edit("EditIP")->setText(QStringLiteral("127.0.0.1"));
        QObject::connect(&form.Endpoint(), &platform::TNMUDP::OnDataReceived, &form,
                         [this] { ++datagramsSeen; });
    }

    QLineEdit *Edit(const char *name) { return form.findChild<QLineEdit *>(name); }
    QComboBox *Combo(const char *name) { return form.findChild<QComboBox *>(name); }
    QCheckBox *Check(const char *name) { return form.findChild<QCheckBox *>(name); }
    void Click(const char *button)
    {
        QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
    }
    QString Panel(int panel)
    {
        return form.findChild<platform::StatusBar *>("StatusBar1")->PanelText(panel);
    }

    // Everything a reply or a command may change: every field and both panels.
    QStringList State()
    {
        QStringList state;
        for (QLineEdit *edit : form.findChildren<QLineEdit *>())
            state << edit->objectName() + '=' + edit->text();
        for (QComboBox *combo : form.findChildren<QComboBox *>())
            state << combo->objectName() + '=' + QString::number(combo->currentIndex());
        for (QCheckBox *check : form.findChildren<QCheckBox *>())
            state << check->objectName() + '=' + (check->isChecked() ? "on" : "off");
        state << "Panel0=" + Panel(0) << "Panel1=" + Panel(1);
        return state;
    }

    config::TMainForm form;
    // Datagrams the endpoint has presented to the window so far.
    int datagramsSeen = 0;
};
