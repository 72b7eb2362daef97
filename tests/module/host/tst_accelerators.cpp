// Every window and message of the module, in each of the three languages: no key (an Alt+letter
// of a caption or a label, a shortcut of a button or a window action) is taken twice in one
// window. A doubled Alt+letter does nothing at all: the toolkit only moves between the two.
#include "module/data/tdatamodule_library.h"
#include "module/errors/tf_erro.h"
#include "module/errors/tf_processarcontabilizacaoinconsistencia.h"
#include "module/forms/messagedialogs.h"
#include "module/forms/tf_consult_form5.h"
#include "module/forms/tf_preview.h"
#include "module/forms/tf_print_form5.h"
#include "module/forms/tf_relatorioexportar.h"
#include "module/host/modulehost.h"
#include "module/reports/income_statement/windows/tf_rdemonstrativoresultadoexercicio.h"
#include "platform/app/moduleapplication.h"
#include "platform/i18n/languagedispatcher.h"
#include "tests/support/testdatabase.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QSet>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

#include <memory>

namespace {

QString nameOf(const QObject *object)
{
    return object->objectName().isEmpty() ? QString::fromLatin1(object->metaObject()->className())
                                          : object->objectName();
}

// Whether `w` shows when `window` does. A toolbar shows the widget of a visible action (it lays its
// buttons out only when shown itself); any other widget shows unless it, or a parent, was hidden.
bool showsWith(const QWidget *w, const QWidget *window)
{
    for (const QWidget *child = w; child && child != window; child = child->parentWidget()) {
        if (auto *toolBar = qobject_cast<const QToolBar *>(child->parentWidget())) {
            const QList<QAction *> actions = toolBar->actions();
            const auto action = std::find_if(actions.cbegin(), actions.cend(),
                                             [&](QAction *a) { return toolBar->widgetForAction(a) == child; });
            if (action != actions.cend()) {
                if (!(*action)->isVisible())
                    return false;
                continue;
            }
        }
        if (child->isHidden())
            return false;
    }
    return true;
}

// A shortcut bound to one control (and its children) waits for that control's focus: two of them
// on different controls take turns, they never clash.
bool windowWide(Qt::ShortcutContext context)
{
    return context == Qt::WindowShortcut || context == Qt::ApplicationShortcut;
}

// Who takes each key in `window`: the Alt+letter of every shown button, buddy label and group
// box, the shortcut a button carries, the window-wide actions and shortcuts of the window and its
// shown controls.
QHash<QKeySequence, QSet<const QObject *>> keysOf(QWidget *window)
{
    QHash<QKeySequence, QSet<const QObject *>> keys;
    const auto take = [&keys](const QKeySequence &key, const QObject *owner) {
        if (!key.isEmpty())
            keys[key].insert(owner);
    };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    for (QWidget *w : std::as_const(widgets)) {
        // A child window (the export dialog's print form) is a window of its own.
        if (w->window() != window || !showsWith(w, window))
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            take(QKeySequence::mnemonic(button->text()), button);
            take(button->shortcut(), button);
        }
        if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            take(QKeySequence::mnemonic(label->text()), label);
        if (auto *group = qobject_cast<QGroupBox *>(w))
            take(QKeySequence::mnemonic(group->title()), group);
        for (QAction *action : w->actions())
            if (action->isEnabled() && windowWide(action->shortcutContext()))
                for (const QKeySequence &key : action->shortcuts())
                    take(key, action);
    }
    for (QShortcut *shortcut : window->findChildren<QShortcut *>())
        if (auto *owner = qobject_cast<QWidget *>(shortcut->parent());
            shortcut->isEnabled() && windowWide(shortcut->context()) && owner && owner->window() == window
            && showsWith(owner, window))
            for (const QKeySequence &key : shortcut->keys())
                take(key, shortcut);
    return keys;
}

// "F_RelatorioExportar: Alt+S taken by B_Sair, B_Localiza" for every key taken twice.
QStringList doubledKeys(QWidget *window)
{
    QStringList doubled;
    const auto keys = keysOf(window);
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        if (it.value().size() < 2)
            continue;
        QStringList owners;
        for (const QObject *owner : it.value())
            owners << nameOf(owner);
        owners.sort();
        doubled << QStringLiteral("%1: %2 taken by %3")
                       .arg(nameOf(window), it.key().toString(QKeySequence::NativeText), owners.join(QStringLiteral(", ")));
    }
    return doubled;
}

} // namespace

class tst_Accelerators : public QObject
{
    Q_OBJECT

    std::unique_ptr<tests::TestDatabase> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        m_db = std::make_unique<tests::TestDatabase>();
        REQUIRE_DATABASE(*m_db);
        // As the host starts the module: the module-wide windows, the host's connection.
        module::host::DBSync(nullptr, m_db->handle(), nullptr);
        QVERIFY(module::data::languageDispatcher());
    }
    void cleanupTestCase()
    {
        module::host::LibExit();
        m_db.reset();
    }

    void noKeyTakenTwiceInAWindow_data()
    {
        QTest::addColumn<int>("language");
        QTest::newRow("Portuguese") << 1;
        QTest::newRow("Spanish") << 2;
        QTest::newRow("English") << 3;
    }
    void noKeyTakenTwiceInAWindow()
    {
        QFETCH(int, language);
        module::data::languageDispatcher()->setActiveLanguage(language);

        // The windows the module-wide start-up does not create, each once; with the search
        // dialogs and the message window of the start-up, every window of the module.
        using namespace module::forms;
        std::vector<std::unique_ptr<QWidget>> windows;
        windows.push_back(std::make_unique<TF_Global_Form5>());
        windows.push_back(std::make_unique<TF_Single_Form5>());
        windows.push_back(std::make_unique<TF_Consult_Form5>());
        windows.push_back(std::make_unique<TF_Print_Form5>());
        windows.push_back(std::make_unique<TF_Preview>());
        windows.push_back(std::make_unique<TF_RelatorioExportar>());
        windows.push_back(std::make_unique<module::reports::income_statement::TF_RDemonstrativoResultadoExercicio>());
        windows.push_back(std::make_unique<module::errors::TF_ProcessarContabilizacaoInconsistencia>());
        module::reports::income_statement::Composition composition;
        composition.columns = {"DOCUMENTO", "VALOR"};
        composition.types = {QMetaType(QMetaType::Int), QMetaType(QMetaType::Double)};
        windows.push_back(std::make_unique<module::reports::income_statement::TF_Composicao>(composition));

        QStringList doubled;
        QSet<QString> checked;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            checked << QString::fromLatin1(window->metaObject()->className());
            doubled += doubledKeys(window);
        }

        const QStringList expected{
            "module::forms::TF_Print_Form5",
            "module::forms::TF_Preview",
            "module::forms::TF_RelatorioExportar",
            "module::reports::income_statement::TF_RDemonstrativoResultadoExercicio",
            "module::reports::income_statement::TF_Composicao",
            "module::errors::TF_ProcessarContabilizacaoInconsistencia",
            "module::errors::TF_Erro",
            "module::search::TF_PesquisaGlobal",
            "module::search::TF_PesquisaGlobal2",
            "module::search::TF_PesquisaGlobal5",
            "module::search::TF_PesquisaGlobal5Report",
        };
        for (const QString &name : expected)
            QVERIFY2(checked.contains(name), qPrintable(name + QStringLiteral(" was not checked")));

        // The message boxes, with every button the module's questions and notices put together.
        auto &printForm = static_cast<TF_Print_Form5 &>(*windows.at(3));
        for (const auto buttons : {QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No),
                                   QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel)}) {
            bool seen = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()); box && !seen) {
                    seen = true;
                    doubled += doubledKeys(box);
                    box->reject();
                }
            });
            poll.start(10);
            showMessage(nullptr, *printForm.siLang_F_Print_Form5, QStringLiteral("Pergunta"), MessageKind::Confirm,
                        buttons);
            QVERIFY(seen);
        }
        QVERIFY2(doubled.isEmpty(), qPrintable(doubled.join(u'\n')));
    }
};

QTEST_MAIN(tst_Accelerators)
#include "tst_accelerators.moc"
