#pragma once

#include "platform/report/datasource.h"
#include "platform/report/report.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

namespace forms_test {

// A report of `lines` numbered lines under a page header, counting its generations.
struct LinesReport
{
    platform::report::MemoryDataSource rows{QStringList{QStringLiteral("LINHA")}};
    platform::report::Report report;
    int generations = 0;

    explicit LinesReport(int lines, const QString &title = QStringLiteral("Relatório de linhas"))
    {
        using namespace platform::report;
        for (int i = 1; i <= lines; ++i)
            rows.addRow({QStringLiteral("Linha %1").arg(i)});
        report.setDataSource(&rows);
        report.pageHeader()->setHeight(mm(15));
        report.pageHeader()->addLabel(title, {10, 2, 150, 8}, Font::arial(14, true));
        report.detail()->setHeight(mm(8));
        report.detail()->addField(QStringLiteral("LINHA"), {10, 1, 80, 5}, Font::arial(10));
        report.setBeforePrint([this] { ++generations; });
        report.setDevice(Device::Screen);
    }
};

// Answers the message boxes that open while it lives, recording what they showed.
class MessageBoxAnswerer : public QObject
{
public:
    struct Seen
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
        QStringList buttons;
        QRect frame; // where the box stood on the screen
    };

    explicit MessageBoxAnswerer(std::function<QMessageBox::StandardButton(const Seen &)> choose)
        : m_choose(std::move(choose))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start(10);
    }

    QList<Seen> seen;

private:
    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Boxes live on the stack, so a later one may reuse an earlier one's address: mark them.
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        Seen s{box->windowTitle(), box->text(), box->icon(), {}, box->frameGeometry()};
        for (QAbstractButton *b : box->buttons())
            s.buttons << b->text();
        seen << s;
        QAbstractButton *button = box->button(m_choose(s));
        if (!button)
            button = box->buttons().value(0);
        button->click();
    }

    std::function<QMessageBox::StandardButton(const Seen &)> m_choose;
    QTimer m_timer;
};

} // namespace forms_test
