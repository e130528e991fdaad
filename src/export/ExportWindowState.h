#pragma once

#include <QString>

#include "mailtext/TextEncoding.h"

// What the export window is given and leaves behind. The results are read by the export once the
// window has closed; an empty order means cancelled. The last export's settings and the identity
// (name and stored record) of the preset it used last for the run and come back at the next opening.
struct ExportWindowState {
    // Results.
    QString order; // field codes joined by TAB
    QString delimiter = QStringLiteral("\t");
    TextEncoding encoding;
    bool headers = false;
    bool removeExported = false;
    // The last completed export of the run.
    QString lastRecord;
    QString lastPresetName;
    QString lastPresetRecord;
};
