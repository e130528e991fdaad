#pragma once

#include <vector>

#include "mainwindow/ControlDesign.h"

// The document window's own property list, in its fixed order.
const PropertyList &DlgMainWindowProperties();
// The document window's 69 objects, in creation order.
const std::vector<ControlDesign> &DlgMainControls();
