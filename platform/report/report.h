#pragma once
// The banded report: page setup, page header and footer, the body (data, groups, title, detail,
// summary), before-print hooks, and the output devices "Screen", "Printer" and "PDFFile".
//
//     Report r;
//     r.pageSetup().setPaper(QPageSize::Letter);
//     r.pageSetup().setOrientation(QPageLayout::Landscape);
//     r.pageSetup().setMargins(inch(0.25));
//     r.pageHeader()->setHeight(mm(35.719));
//     r.pageHeader()->addLabel("Título", {0, 14.6, 266.7, 6}, Font::arial(14, true), Qt::AlignRight);
//     SubReport *list = r.detail()->addSubReport(mm(1.058));
//     list->body().setDataSource(&rows);
//     Group *heading = list->body().addGroup();          // no break field: the list's heading
//     heading->setReprintHeaderOnNewPage(true);
//     list->body().detail()->addField("VALOR", {200, 0, 25, 3.2}, Font::arial(7), Qt::AlignRight, "##,#0.00");
//     list->body().summary()->addSum("VALOR", {200, 1, 25, 3.2}, Font::arial(7, true), Qt::AlignRight, "##,#0.00");
//     r.setDevice(Device::PDFFile); r.setOutputFileName(path); r.setShowPrintDialog(false);
//     r.print();                                          // throws ReportError on failure

#include "platform/report/bands.h"
#include "platform/report/datasource.h"
#include "platform/report/document.h"

#include <QDateTime>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>

#include <functional>
#include <memory>
#include <stdexcept>

class QPrinter;
class QWidget;

namespace platform::report {

// Failures of the engine, worded for the user in Portuguese.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

class PageSetup {
public:
    void setPaper(QPageSize::PageSizeId id) { m_paper = QPageSize(id); }
    void setCustomPaper(Length width, Length height);
    QPageSize paper() const { return m_paper; }
    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setMargins(Length all) { setMargins(all, all, all, all); }
    void setMargins(Length left, Length top, Length right, Length bottom);
    Length marginLeft() const { return m_left; }
    Length marginTop() const { return m_top; }
    Length marginRight() const { return m_right; }
    Length marginBottom() const { return m_bottom; }

    // Paper as it lies (landscape swaps the sides), in mm.
    QSizeF paperSizeMm() const;
    Length printableWidth() const;
    Length printableHeight() const;
    // The layout handed to devices: the whole paper, no margins (the engine places everything).
    QPageLayout pageLayout() const;

private:
    QPageSize m_paper = QPageSize(QPageSize::A4);
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    Length m_left = mm(6.35), m_top = mm(6.35), m_right = mm(6.35), m_bottom = mm(6.35);
};

enum class Device { Screen, Printer, PDFFile };

// Where the "Screen" device delivers: the page viewer implements it.
class ScreenTarget {
public:
    virtual ~ScreenTarget() = default;
    virtual void generationStarted() = 0;
    virtual void pageGenerated(int pageNumber) = 0;
    virtual void setDocument(std::shared_ptr<const Document> document) = 0;
    // The generation failed (a hook threw, say); the pages shown before stay.
    virtual void generationAborted() {}
    virtual void reportDestroyed() = 0;
};

class Report : public ReportBody {
public:
    Report();
    ~Report() override;

    PageSetup &pageSetup() { return m_pageSetup; }
    const PageSetup &pageSetup() const { return m_pageSetup; }
    Band *pageHeader() { return m_pageHeader.get(); }
    Band *pageFooter() { return m_pageFooter.get(); }

    // Number and date formatting; the user's locale unless set.
    QLocale locale() const { return m_locale; }
    void setLocale(const QLocale &locale) { m_locale = locale; }
    // The print date-time of system variables: the start of each generation unless fixed here.
    void setPrintDateTime(const QDateTime &fixed) { m_fixedPrintTime = fixed; }
    QDateTime printDateTime() const { return m_printTime; }
    // The document name given to printers and PDF metadata ("Report").
    QString documentName() const { return m_documentName; }
    void setDocumentName(const QString &name) { m_documentName = name; }
    // What the document is about (a PDF's subject); empty for none.
    QString documentSubject() const { return m_documentSubject; }
    void setDocumentSubject(const QString &subject) { m_documentSubject = subject; }

    // Runs once before each generation, before any band (fill captions, load the logo).
    void setBeforePrint(std::function<void()> hook) { m_beforePrint = std::move(hook); }
    // Progress and device messages ("Gerando página 3...", "Imprimindo página 2 de 10...").
    void setStatusHandler(std::function<void(const QString &)> handler) { m_status = std::move(handler); }

    // Lays the report out (runs the before-print hooks). Paints nothing.
    std::shared_ptr<const Document> generate();
    // The document of the last generation (null before the first).
    std::shared_ptr<const Document> document() const { return m_document; }

    // Output, as the forms drive it: device, file, dialog, print().
    Device device() const { return m_device; }
    void setDevice(Device d) { m_device = d; }
    // The file of the "PDFFile" device, used as given (no extension added).
    QString outputFileName() const { return m_outputFileName; }
    void setOutputFileName(const QString &path) { m_outputFileName = path; }
    bool showPrintDialog() const { return m_showPrintDialog; }
    void setShowPrintDialog(bool on) { m_showPrintDialog = on; }
    // The print dialog may print to a file (PDF).
    bool allowPrintToFile() const { return m_allowPrintToFile; }
    void setAllowPrintToFile(bool on) { m_allowPrintToFile = on; }
    // The file offered when printing to a file: "Report.pdf" in the user's documents folder.
    static QString defaultPrintFileName();
    // Parent of the print dialog.
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }

    // Generates and sends the report to the current device. Screen: into the attached viewer;
    // Printer: print dialog first (when on), then the printer (or the file chosen there);
    // PDFFile: into outputFileName(). False when the user cancelled the print dialog.
    // Failures throw ReportError; nothing is reported as done that was not.
    bool print();
    // Sends an already generated document to the printer (the viewer's print button).
    bool printDocument(const std::shared_ptr<const Document> &document);

    // The viewer that the "Screen" device fills; the viewer attaches itself.
    void setScreen(ScreenTarget *screen) { m_screen = screen; }
    ScreenTarget *screen() const { return m_screen; }

    void status(const QString &text) const;

protected:
    void collectBands(std::vector<Band *> &out) const override;

private:
    friend class Paginator;
    PageSetup m_pageSetup;
    std::unique_ptr<Band> m_pageHeader;
    std::unique_ptr<Band> m_pageFooter;
    QLocale m_locale;
    QDateTime m_fixedPrintTime;
    QDateTime m_printTime;
    QString m_documentName = QStringLiteral("Report");
    QString m_documentSubject;
    std::function<void()> m_beforePrint;
    std::function<void(const QString &)> m_status;
    std::shared_ptr<const Document> m_document;
    Device m_device = Device::Screen;
    QString m_outputFileName;
    bool m_showPrintDialog = true;
    bool m_allowPrintToFile = true;
    QWidget *m_dialogParent = nullptr;
    ScreenTarget *m_screen = nullptr;
};

} // namespace platform::report
