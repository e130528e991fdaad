#pragma once

#include <functional>
#include <memory>

#include <QString>

#include "printing/BounceListPrintout.h"

class QPrinter;
class QWidget;

// The page setup and print job that both printouts obtain the same way. The stored page setup is
// used as it is; only while none is stored is the page-setup dialog shown, and a confirmed setup is
// handed back at once for storing, even when the print dialog is then cancelled. Printing to a PDF
// file works with no printer installed (the print dialog offers it).
class PrintJob {
public:
    // The dialogs, replaceable by tests. Each answers whether the user confirmed.
    struct Dialogs {
        std::function<bool(QPrinter &printer)> pageSetup;
        std::function<bool(QPrinter &printer)> print;
        static Dialogs &get();
        static void reset();
    };

    // storeSettings receives the settings text to keep when the page-setup dialog was confirmed.
    // Returns the printer to draw on, or null when either dialog was cancelled.
    static std::unique_ptr<QPrinter> begin(const QString &storedSettings,
                                           const std::function<void(const QString &)> &storeSettings);

    // The printable area of a printer, in points from its top-left corner.
    static PageArea areaOf(const QPrinter &printer);
    // The requested range: 0 when open.
    static int firstPage(const QPrinter &printer);
    static int lastPage(const QPrinter &printer);
    // The copies the program draws itself: the printer makes the others.
    static int copiesToDraw(const QPrinter &printer);
    // A printer whose units are points (72 per inch).
    static std::unique_ptr<QPrinter> makePrinter();
};
