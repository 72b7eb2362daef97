#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolBar;
class QToolButton;

namespace platform::i18n {
class Translation;
}

namespace platform::report {
class Document;
class PageViewer;
class Report;
class TextFinder;
struct FieldPlacement;
}

namespace module::forms {

class TNumEdit;

// The page number the preview's page box asks for: its value written as a plain number and read
// back as a whole number. Throws platform::app::ConversionError when it is not a whole number in
// the int range.
int pageNumberFromValue(long double value);

// What the zoom list's entry means for the viewer; nothing for an unknown text.
struct ZoomChoice
{
    enum class Mode { PageWidth, WholePage, Percentage } mode;
    int percentage = 100;
};
std::optional<ZoomChoice> zoomChoiceFor(const QString &text);

// A report shown on screen: a maximised modal window around the engine's page viewer, with
// paging, a page box, zoom, finding text (a bar under the toolbar), printing and closing. The pages are generated once per Execute, when
// the page box first takes the focus (as soon as the window shows).
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Attaches the report to the viewer and shows the window modally; returns when it closes.
    // The caller has set the report's device to the screen.
    void Execute(platform::report::Report &Report);

    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Localiza = nullptr;
    QWidget *ToolButton7 = nullptr;
    QWidget *Panel4 = nullptr;
    QWidget *Panel2 = nullptr;
    QLabel *Label2 = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    QWidget *Panel3 = nullptr;
    QLabel *Label3 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    platform::report::PageViewer *ppViewer1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *L_Status = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Imprime1 = nullptr;
    QAction *Irparapgina1 = nullptr;
    QAction *Zoom1 = nullptr;
    QAction *Sair1 = nullptr;
    QAction *Localizar1 = nullptr;
    QAction *LocalizarProxima1 = nullptr;
    QAction *LocalizarAnterior1 = nullptr;
    // The find bar: what to find, back and forth among the matches, how many, close.
    QWidget *Panel_Localiza = nullptr;
    QLabel *L_Localiza = nullptr;
    QLineEdit *E_Localiza = nullptr;
    QToolButton *B_LocalizaAnterior = nullptr;
    QToolButton *B_LocalizaProxima = nullptr;
    QLabel *L_Ocorrencias = nullptr;
    QToolButton *B_FechaLocaliza = nullptr;
    platform::i18n::Translation *siLang_F_Preview = nullptr;

    bool isExecuted() const { return Executed; }

    // Printed values that open something: `isDoor` says which, `open` opens one (double-click,
    // or Enter on the one the arrow keys highlighted in the viewer). `open` runs under the
    // module's guard: what it throws reaches the failure handler. Set before Execute.
    using FieldFilter = std::function<bool(const platform::report::Document &, const platform::report::FieldPlacement &)>;
    using FieldOpener = std::function<void(const platform::report::Document &, const platform::report::FieldPlacement &)>;
    void setFieldDoors(FieldFilter isDoor, FieldOpener open);
    virtual void ppViewer1FieldActivated(QObject *Sender, int page, int field);

    virtual void FormShow(QObject *Sender);
    virtual void NumEdit1Enter(QObject *Sender);
    virtual void NumEdit1Exit(QObject *Sender);
    virtual void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void ppViewer1PageChange(QObject *Sender);
    virtual void ppViewer1StatusChange(QObject *Sender);
    virtual void SpeedButton3Click(QObject *Sender);
    virtual void SpeedButton4Click(QObject *Sender);
    virtual void SpeedButton5Click(QObject *Sender);
    virtual void SpeedButton6Click(QObject *Sender);
    virtual void AdrockComboBox1Change(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);
    virtual void Irparapgina1Click(QObject *Sender);
    virtual void Zoom1Click(QObject *Sender);
    virtual void B_LocalizaClick(QObject *Sender);
    virtual void E_LocalizaChange(QObject *Sender);
    virtual void LocalizarProxima1Click(QObject *Sender);
    virtual void LocalizarAnterior1Click(QObject *Sender);
    virtual void B_FechaLocalizaClick(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildFindBar();
    void addTranslations();
    // Steps to the next (or previous) match, round the ends; a new search starts at the page in
    // view.
    void stepMatch(int direction);
    void showMatchCount();
    QAction *addMenuItem(const char *name, const QString &caption, const QKeySequence &shortcut,
                         void (TF_Preview::*handler)(QObject *));

    bool Executed = false;
    FieldOpener m_openField;
    // The document's text folded once, for every search of the same pages.
    std::unique_ptr<platform::report::TextFinder> m_finder;
    std::shared_ptr<const platform::report::Document> m_finderDocument;
};

// The preview window on screen, while there is one.
extern QPointer<TF_Preview> F_Preview;

} // namespace module::forms
