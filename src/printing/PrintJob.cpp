/*
 * Prepares a QPrinter for drawing in points: the stored settings become its layout, the dialogs
 * then work on that same printer, and the caller receives it or null. The dialogs come from one
 * shared, replaceable set that is looked up at each use. The range, copies and area helpers only
 * read the printer, so they give the user's choices once begin has returned.
 */
#include "printing/PrintJob.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "export/PrinterSettingsText.h"
#include "printing/PageLayoutText.h"
#include "ui/FileDialogs.h"

namespace {
PrintJob::Dialogs platformDialogs()
{
    PrintJob::Dialogs d;
    d.pageSetup = [](QPrinter &printer) {
        QPageSetupDialog dialog(&printer, nullptr);
        return dialog.exec() == QDialog::Accepted;
    };
    d.print = [](QPrinter &printer) {
        QPrintDialog dialog(&printer, nullptr);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // Its Output file field and its "..." are Qt's own file parts.
        FileDialogs::guard(&dialog);
        return dialog.exec() == QDialog::Accepted;
    };
    return d;
}
} // namespace

PrintJob::Dialogs &PrintJob::Dialogs::get()
{
    // Built on first use; a replacement made through the reference lasts until reset.
    static Dialogs dialogs = platformDialogs();
    return dialogs;
}

void PrintJob::Dialogs::reset()
{
    get() = platformDialogs();
}

std::unique_ptr<QPrinter> PrintJob::makePrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // One dot is then one point, so an A4 page is about 595 units wide.
    printer->setResolution(72);
    return printer;
}

std::unique_ptr<QPrinter> PrintJob::begin(const QString &storedSettings,
                                          const std::function<void(const QString &)> &storeSettings)
{
    auto printer = makePrinter();
    printer->setPageLayout(PageLayoutText::toLayout(PrinterSettingsText::fromText(storedSettings)));
    if (storedSettings.isEmpty()) {
        const auto &pageSetup = Dialogs::get().pageSetup;
        // An empty function counts as a cancelled dialog.
        if (!pageSetup || !pageSetup(*printer))
            return nullptr;
        if (storeSettings)
            storeSettings(PrinterSettingsText::toText(PageLayoutText::fromLayout(printer->pageLayout())));
    }
    const auto &print = Dialogs::get().print;
    if (!print || !print(*printer))
        return nullptr;
    // The dialogs may have changed the resolution along with the printer.
    printer->setResolution(72);
    return printer;
}

PageArea PrintJob::areaOf(const QPrinter &printer)
{
    const QRectF page = printer.pageRect(QPrinter::Point);
    const QRectF paper = printer.paperRect(QPrinter::Point);
    PageArea a;
    a.left = 0;
    a.top = 0;
    a.width = int(page.width());
    a.height = int(page.height());
    a.pageWidth = int(paper.width());
    // Both rectangles are measured on the same sheet, so the difference is the unprintable strip
    // at the left; a 36.7 point strip becomes 36.
    a.paperLeft = int(page.left() - paper.left());
    return a;
}

int PrintJob::firstPage(const QPrinter &printer)
{
    return printer.printRange() == QPrinter::PageRange ? printer.fromPage() : 0;
}

int PrintJob::lastPage(const QPrinter &printer)
{
    return printer.printRange() == QPrinter::PageRange ? printer.toPage() : 0;
}

int PrintJob::copiesToDraw(const QPrinter &printer)
{
    // A printer that repeats pages itself is given them once; otherwise the caller draws copyCount
    // times, and at least once.
    return printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
}
