/*
 * Holds the document window's layout as data: two functions hand out lists that are built on their
 * first call and then shared. A typical control row is joined with operator+ from small lists,
 * beginning with common values and ending with the row's own. Where a name occurs twice the later
 * value wins, so the order of the terms is part of the design. Rows refer to parents, handlers and
 * pictures by name in plain strings, which the compiler does not check.
 */
#include "mainwindow/DlgMainControls.h"

#include "text/CatalogKeys.h"

// The document window's stored design: its own property list and its 69 objects in creation order,
// each with its catalogue texts and pictures, its control property list and its event bindings.

using namespace ControlProps;

namespace {

// Builds the TabDefinition text of TabPanel1: four captions in one language, one to a line. Their
// order fixes the tab numbers: Bounces is value 0 and page 1, the settings value 1 and page 2,
// Rules value 2 and page 3, Log value 3 and page 4. The Go to commands and the onParent pages in
// the table rely on it, so moving a caption here means changing both.
QString tabDefinition(const QString &language)
{
    // CR LF stands between the captions and not after the last, so four captions give three
    // breaks. A catalogue text with a line break of its own would add a line to the definition.
    return Multilingua::kBounces(language) + QStringLiteral("\r\n") + Multilingua::kPrefs(language)
           + QStringLiteral("\r\n") + Multilingua::kRules(language) + QStringLiteral("\r\n")
           + Multilingua::kLog(language);
}

// The starting term for the controls that have a place in the window; the timers, ToolbarMain and
// InterfaceHandler go without it. The values are defaults: a later term of the same name, compared
// without regard to case, overwrites the value and keeps its position in the list. Push_Update
// starts with Enabled true from here and ends with false from its own row. A change here reaches
// each row that does not set the property again.
const PropertyList kCommon = noArray() + PropertyList{{"Enabled", true}, {"Visible", true}, {"TabStop", true},
                                                      {"AllowAutoDeactivate", true}, {"Transparent", false},
                                                      {"Italic", false},
                                                      {"Underline", false}, {"FontUnit", 0}};

// A control of the Settings panel: on its first page, locked left and top, system font.
PropertyList settings(qint64 left, qint64 top, qint64 width, qint64 height, qint64 tab)
{
    // operator+ works from left to right, so what a row adds after settings(...) wins over what is
    // set here: font gives Bold false, and Label3 turns it to true with its own term. The
    // coordinates count from the window's corner, not the panel's: Push_Update at 334, 162 lies
    // inside the panel that starts at 2, 123. The list is returned by value, so a row changes its
    // own copy and never kCommon.
    return kCommon + onParent("PagePanel_Settings", 1) + geometry(left, top, width, height) + locks("LT")
           + tabIndex(tab) + font("System", 0);
}

// Black text at TextAlignment 0, for the units, notes and headings of the Settings panel. It is
// the one label list with DataField and DataSource entries. It does not name Transparent, so the
// false of kCommon stays, which is why the headings Label3, Label4 and Label5 add Transparent true
// themselves.
const PropertyList kLabel = {{"Multiline", false}, {"Selectable", false}, {"TextColor", 0x000000},
                             {"TextAlignment", 0}, {"DataField", QString()}, {"DataSource", QString()}};
// For the captions to the left of the account fields, with alignment 3 where kLabel has 0.
// StaticText1 runs from 30 to 30 + 111 = 141 and its field starts at 146, so the caption's box
// ends 5 before the field; the other captions that use this list keep the same gap.
const PropertyList kRightLabel = PropertyList{{"Multiline", false}, {"Selectable", false}, {"TextColor", 0x000000},
                                              {"TextAlignment", 3}};
// Used for the four kRequired notes to the right of the account fields, so their grey, with red,
// green and blue all at 7F, is changed here for all of them. The notes start at 496, which is 12
// past the fields' right edge at 146 + 338 = 484.
const PropertyList kGreyLabel = PropertyList{{"Multiline", false}, {"Selectable", false}, {"TextColor", 0x7F7F7F},
                                             {"TextAlignment", 0}};
// Base of the five text fields, so that a row names only what differs. ED_POPPassword replaces
// Password with true, and ED_Skip replaces Text with 25000 and sets a mask of its own. Those terms
// must follow kField: in the other order the list would end with Password false, or with an empty
// Text and mask.
const PropertyList kField = {{"Text", QString()},         {"BackgroundColor", 0xFFFFFF}, {"TextColor", 0x000000},
                             {"TextAlignment", 0},        {"HasBorder", true},           {"AllowFocusRing", true},
                             {"AllowSpellChecking", false}, {"AllowTabs", false},        {"MaximumCharactersAllowed", 0},
                             {"ReadOnly", false},         {"Hint", QString()},           {"Format", QString()},
                             {"ValidationMask", QString()}, {"Password", false}};
// Timers have no place on the window, so they take no kCommon, parent or geometry, just this and
// their own Period and RunMode. The periods are 10 for POP3Booster, 0 for Timer_Schedule and 1000
// for Timer_UpdateStatus, and all three rows store RunMode 0.
const PropertyList kTimer = {{"Enabled", true}};

// For the three captions above the counts in the results strip. Transparent true replaces the
// false of kCommon, which works because the rows add this list last. The bold font of size 13 is
// not part of it; the rows set it with font(...), since strip(...) gives none.
const PropertyList kStripLabel = PropertyList{{"Multiline", false}, {"Selectable", false}, {"TextColor", 0x818B98},
                                              {"TextAlignment", 0}, {"Transparent", true}};
// For the canvases: the three pictures of the results strip and CV_ConnectionStatus in the status
// bar. Like kStripLabel it must follow the common values to turn Transparent to true.
// Canvas::paintEvent shrinks a picture that is larger than its canvas, so making a 45 by 45 box
// smaller gives a smaller picture, not a cropped one.
const PropertyList kIcon = PropertyList{{"AllowFocus", false}, {"AllowTabs", false}, {"AllowFocusRing", true},
                                        {"DoubleBuffer", false}, {"Transparent", true}};

// A child of the results strip: first page, locked left and top, visible and transparent.
PropertyList strip(qint64 left, qint64 top, qint64 width, qint64 height, qint64 tab)
{
    // The strip's counterpart of settings(...), but without a font term, so a row that needs a
    // font adds it. Coordinates are again the window's: CV_SoftBounces at top 42 with height 20
    // ends at 62, inside PagePanel_Results, which runs from 8 to 8 + 70 = 78. Tab indexes run from
    // 0 to 8 here, apart from those of the Settings panel.
    return kCommon + onParent("PagePanel_Results", 1) + geometry(left, top, width, height) + locks("LT") + tabIndex(tab);
}

} // namespace

// Gives a reference to one shared list, so a caller that wants other values has to change a copy.
// The controls' coordinates are based on the 620 by 650 stored here: LB_BounceList ends at 20 +
// 580 = 600, which is 20 short of the right edge, and StatusMessage ends at 629 + 16 = 645, which
// is 5 above the bottom. A new Width or Height alone would change those margins.
const PropertyList &DlgMainWindowProperties()
{
    // Built on the first call and kept until the program ends; C++ lets only one thread build it.
    // The list does not go through operator+, so a name entered twice would stay in it twice.
    // Width equals MinimumWidth at 620, while Height stands 50 above MinimumHeight, 650 against
    // 600, so the design leaves room to lose height but none to lose width.
    static const PropertyList list = {
        {"Width", 620},          {"Height", 650},           {"MinimumWidth", 620},   {"MinimumHeight", 600},
        {"MaximumWidth", 32000}, {"MaximumHeight", 32000},  {"Type", 0},             {"HasCloseButton", true},
        {"HasMaximizeButton", true}, {"HasMinimizeButton", true}, {"HasFullScreenButton", false},
        {"Resizeable", true},    {"Composite", true},       {"MacProcID", 0},        {"FullScreen", false},
        {"DefaultLocation", 0},  {"Visible", false},        {"HasBackgroundColor", false},
        {"BackgroundColor", 0xE5E5E5}, {"MenuBarVisible", true}, {"LiveResize", true},
    };
    // The reference stays valid after the return because the list is static.
    return list;
}

// Gives the table, in which row order counts: TabPanel1, PagePanel_Settings and PagePanel_Results
// each stand before the rows that name them in onParent, and a new child belongs after its parent.
// The rows are made from kCommon and the other lists of this file, so the first call must come
// after those are initialised, and not from the initialiser of a global in another file.
const std::vector<ControlDesign> &DlgMainControls()
{
    // A row gives name, class, catalogue entries, properties and events, then hasList where it is
    // not true; InterfaceHandler is the one row that sets it to false. A catalogue entry holds
    // either a text function, or null and a picture name; BB_Delete has one of each. Two events
    // may share a handler: LB_Rules sends CellTextChange to LB_Rules_CellGotFocus and MouseMove to
    // LB_Rules_MouseDrag. ColumnWidths has one entry for each column: 16 in LB_BounceList, the
    // last 11 of them 0.
    static const std::vector<ControlDesign> controls = {
        // ---- Tab panel and the Bounces, Rules and Log tabs -------------------------------------------
        {"TabPanel1", "TabPanel", {{"TabDefinition", &tabDefinition}},
         kCommon + onWindow() + geometry(-5, 81, 630, 543) + locks("LTRB") + tabIndex(0) + font("System", 12)
             + PropertyList{{"SmallTabs", false}, {"Value", 0}},
         {{"Change", "TabPanel1_Change"}}},
        {"CheckLogOutput", "CheckBox", {{"Caption", &Multilingua::kLogToFile}},
         kCommon + onParent("TabPanel1", 4) + geometry(9, 116, 300, 20) + locks("LT") + tabIndex(3) + font("System", 0)
             + PropertyList{{"VisualState", 1}},
         {}},
        {"ED_Log", "TextArea", {},
         kCommon + onParent("TabPanel1", 4) + geometry(20, 147, 580, 457) + locks("LTRB") + tabIndex(4)
             + font("Courier New", 12)
             + PropertyList{{"Multiline", true},         {"ReadOnly", true},           {"HasBorder", true},
                            {"HasVerticalScrollbar", true}, {"HasHorizontalScrollbar", false},
                            {"AllowStyledText", true},   {"AllowTabs", false},         {"AllowSpellChecking", false},
                            {"AllowFocusRing", false},   {"HideSelection", true},      {"TextColor", 0x000000},
                            {"BackgroundColor", 0xFFFFFF}, {"TextAlignment", 0},       {"LineHeight", 0.0},
                            {"LineSpacing", 1.0},        {"MaximumCharactersAllowed", 0}, {"Text", QString()},
                            {"Format", QString()},       {"ValidationMask", QString()}, {"UnicodeMode", 0}},
         {{"Open", "ED_Log_Open"}, {"LostFocus", "ED_Log_LostFocus"}, {"GotFocus", "ED_Log_GotFocus"},
          {"TextChange", "ED_Log_TextChange"}, {"KeyDown", "ED_Log_KeyDown"}}},
        {"CK_ActivateAllRules", "CheckBox", {{"Caption", &kStandardButtons::kCheckAllBtn}},
         kCommon + onParent("TabPanel1", 3) + geometry(9, 116, 270, 20) + locks("LT") + tabIndex(6) + font("System", 0)
             + PropertyList{{"VisualState", 1}},
         {{"Action", "CK_ActivateAllRules_Action"}}},
        {"CK_SkipRules", "CheckBox", {{"Caption", &Multilingua::kSkipAllRules}},
         kCommon + onParent("TabPanel1", 3) + geometry(465, 116, 150, 20) + locks("TR") + tabIndex(7) + font("System", 0)
             + PropertyList{{"VisualState", 0}},
         {{"Open", "CK_SkipRules_Open"}, {"Action", "CK_SkipRules_Action"}}},
        {"LB_Rules", "Listbox", {},
         kCommon + onParent("TabPanel1", 3) + geometry(20, 147, 580, 457) + locks("LTRB") + tabIndex(8)
             + font("SmallSystem", 0)
             + PropertyList{{"ColumnCount", 7},          {"ColumnWidths", QStringLiteral("24,15%,15%,*,13%,*,24")},
                            {"HasHeader", true},         {"InitialValue", QString()},  {"DefaultRowHeight", 20},
                            {"RowSelectionType", 1},     {"RequiresSelection", false}, {"HeadingIndex", -1},
                            {"AllowResizableColumns", true}, {"AllowRowReordering", true}, {"AllowRowDragging", false},
                            {"AllowExpandableRows", false}, {"HasBorder", true},       {"HasVerticalScrollbar", true},
                            {"HasHorizontalScrollbar", false}, {"AllowAutoHideScrollbars", true},
                            {"GridLinesHorizontalStyle", 0}, {"GridLinesVerticalStyle", 0},
                            {"AllowFocusRing", false},   {"DropIndicatorVisible", false},
                            {"_ScrollOffset", 0},        {"_ScrollWidth", -1}},
         {{"CellTextPaint", "LB_Rules_CellTextPaint"},
          {"CellBackgroundPaint", "Interface_PaintRowBackground"},
          {"Open", "LB_Rules_Open"},
          {"Change", "LB_Rules_Change"},
          {"CellAction", "LB_Rules_CellAction"},
          {"ConstructContextualMenu", "LB_Rules_ConstructContextualMenu"},
          {"ContextualMenuAction", "LB_Rules_ContextualMenuAction"},
          {"CellClick", "LB_Rules_CellClick"},
          {"CellGotFocus", "LB_Rules_CellGotFocus"},
          {"CellKeyDown", "LB_Rules_CellKeyDown"},
          {"CellTextChange", "LB_Rules_CellGotFocus"},
          {"MouseDown", "LB_Rules_MouseDown"},
          {"MouseDrag", "LB_Rules_MouseDrag"},
          {"MouseExit", "LB_Rules_MouseExit"},
          {"MouseMove", "LB_Rules_MouseDrag"},
          {"MouseUp", "LB_Rules_MouseUp"}}},
        {"BevelButton1", "BevelButton", {{"Caption", &kStandardButtons::kSelectBtn}},
         kCommon + onParent("TabPanel1", 1) + geometry(20, 116, 95, 22) + locks("LT") + tabIndex(17) + font("System", 0)
             + PropertyList{{"MenuStyle", 1},      {"BevelStyle", 0},    {"ButtonStyle", 0},  {"CaptionAlignment", 2},
                            {"CaptionDelta", 5},   {"CaptionPosition", 1}, {"IconAlignment", 0}, {"IconDeltaX", 5},
                            {"IconDeltaY", 0},     {"HasBackgroundColor", false}, {"BackgroundColor", 0x000000},
                            {"TextColor", 0x000000}, {"AllowFocus", false}, {"Value", false}},
         {{"Open", "BevelButton1_Open"}, {"Action", "BevelButton1_Action"}}},
        {"LB_BounceList", "Listbox", {},
         kCommon + onParent("TabPanel1", 1) + geometry(20, 147, 580, 457) + locks("LTRB") + tabIndex(18)
             + font("SmallSystem", 0)
             + PropertyList{{"ColumnCount", 16},
                            {"ColumnWidths", QStringLiteral("90,*,35%,14%,9%,0,0,0,0,0,0,0,0,0,0,0")},
                            {"HasHeader", true},         {"InitialValue", QString()},  {"DefaultRowHeight", 20},
                            {"RowSelectionType", 1},     {"RequiresSelection", false}, {"HeadingIndex", -1},
                            {"AllowResizableColumns", true}, {"AllowRowReordering", false}, {"AllowRowDragging", false},
                            {"AllowExpandableRows", false}, {"AllowAutoDeactivate", false}, {"HasBorder", true},
                            {"HasVerticalScrollbar", true}, {"HasHorizontalScrollbar", false},
                            {"AllowAutoHideScrollbars", true}, {"GridLinesHorizontalStyle", 0},
                            {"GridLinesVerticalStyle", 0}, {"AllowFocusRing", false}, {"DropIndicatorVisible", false},
                            {"_ScrollOffset", 0},        {"_ScrollWidth", -1}},
         {{"CompareRows", "LB_BounceList_CompareRows"},
          {"CellTextPaint", "LB_BounceList_CellTextPaint"},
          {"CellBackgroundPaint", "LB_KnowledgeBase_CellBackgroundPaint"},
          {"Open", "LB_BounceList_Open"},
          {"Change", "LB_BounceList_Change"},
          {"DropObject", "LB_BounceList_DropObject"},
          {"CellAction", "LB_BounceList_CellAction"}}},
        {"BB_Delete", "BevelButton", {{"Icon", nullptr, "Btn_small_trash"}, {"Tooltip", &kHelp::kHelpRemove}},
         kCommon + onParent("TabPanel1", 1) + geometry(118, 116, 23, 22) + locks("LT") + tabIndex(21) + font("System", 11)
             + PropertyList{{"Caption", QString()}, {"Enabled", false},  {"BevelStyle", 0},    {"ButtonStyle", 0},
                            {"MenuStyle", 0},       {"CaptionAlignment", 0}, {"CaptionDelta", 0}, {"CaptionPosition", 0},
                            {"IconAlignment", 1},   {"IconDeltaX", 0},   {"IconDeltaY", 0},   {"HasBackgroundColor", false},
                            {"TextColor", 0x000000}, {"AllowFocus", false}, {"Value", false}},
         {{"Action", "BB_Delete_Action"}}},
        {"ST_BounceCount", "Label", {{"Text", &Multilingua::kListEmpty}},
         kCommon + onParent("TabPanel1", 1) + geometry(500, 116, 100, 20) + locks("TR") + tabIndex(23)
             + font("SmallSystem", 0)
             + PropertyList{{"Multiline", false}, {"TextAlignment", 3}, {"TextColor", 0x4C4C4C}, {"Selectable", false}},
         {}},

        // ---- Settings panel -------------------------------------------------------------------------
        {"PagePanel_Settings", "PagePanel", {},
         kCommon + onParent("TabPanel1", 2) + geometry(2, 123, 616, 543) + locks("LT") + tabIndex(0)
             + PropertyList{{"PanelCount", 2}, {"SelectedPanelIndex", 0}},
         {}},
        {"Push_Update", "PushButton", {{"Caption", &kStandardButtons::kSaveBtn}},
         settings(334, 162, 89, 20, 0) + PropertyList{{"Enabled", false}, {"Default", false}, {"Cancel", false}, {"MacButtonStyle", 0}},
         {{"Action", "Push_Update_Action"}}},
        {"StaticText6", "Label", {{"Text", &Multilingua::kBounces}}, settings(339, 534, 120, 20, 1) + kLabel, {}},
        {"StaticText13", "Label", {{"Text", &GenericStrings::kBytes}}, settings(352, 482, 100, 20, 2) + kLabel, {}},
        {"ProgressBar1", "ProgressBar", {},
         settings(484, 534, 118, 20, 3) + PropertyList{{"Visible", false}, {"MaximumValue", 0}, {"Value", 0.0}},
         {}},
        {"StaticText2", "Label", {{"Text", &Multilingua::kAccountIDLabel}}, settings(30, 258, 111, 20, 4) + kRightLabel, {}},
        {"StaticText1", "Label", {{"Text", &GenericStrings::kHostLabel}}, settings(30, 200, 111, 20, 5) + kRightLabel, {}},
        {"StaticText3", "Label", {{"Text", &GenericStrings::kPasswordLabel}}, settings(30, 286, 111, 21, 6) + kRightLabel, {}},
        {"Popup_Accounts", "PopupMenu", {}, settings(27, 162, 301, 20, 7) + PropertyList{{"InitialValue", QString()}},
         {{"Change", "Popup_Accounts_Change"}}},
        {"ED_POPHostAddress", "TextField", {}, settings(146, 199, 338, 22, 8) + kField,
         {{"LostFocus", "ED_POPHostAddress_LostFocus"}, {"GotFocus", "ED_POPHostAddress_GotFocus"},
          {"TextChange", "ED_POPHostAddress_TextChange"}, {"KeyDown", "ED_POPHostAddress_KeyDown"}}},
        {"Popup_POPType", "PopupMenu", {}, settings(146, 229, 97, 20, 9) + PropertyList{{"InitialValue", QString()}},
         {{"Open", "Popup_POPType_Open"}, {"Change", "Popup_POPType_Change"}}},
        {"Popup_POPSSL", "PopupMenu", {}, settings(385, 229, 98, 20, 10) + PropertyList{{"InitialValue", QString()}},
         {{"Open", "Popup_POPSSL_Open"}, {"Change", "Popup_POPSSL_Change"}}},
        {"ED_POPUserID", "TextField", {}, settings(146, 257, 338, 22, 11) + kField,
         {{"LostFocus", "ED_POPUserID_LostFocus"}, {"GotFocus", "ED_POPUserID_GotFocus"},
          {"TextChange", "ED_POPUserID_TextChange"}, {"KeyDown", "ED_POPUserID_KeyDown"}}},
        {"ED_POPPassword", "TextField", {},
         settings(146, 285, 338, 22, 12) + kField + PropertyList{{"Password", true}, {"AllowAutoDeactivate", false}},
         {{"LostFocus", "ED_POPPassword_LostFocus"}, {"GotFocus", "ED_POPPassword_GotFocus"},
          {"TextChange", "ED_POPPassword_TextChange"}, {"KeyDown", "ED_POPPassword_KeyDown"}}},
        {"ED_IMAPMailBox", "TextField", {}, settings(146, 313, 338, 22, 13) + kField,
         {{"TextChange", "ED_IMAPMailBox_TextChange"}, {"LostFocus", "ED_IMAPMailBox_LostFocus"},
          {"KeyDown", "ED_IMAPMailBox_KeyDown"}, {"GotFocus", "ED_IMAPMailBox_GotFocus"}}},
        {"ST_MailBox", "Label", {{"Text", &Multilingua::kMailboxLabelAbr}}, settings(30, 314, 111, 20, 14) + kRightLabel, {}},
        {"StaticText4", "Label", {{"Text", &Multilingua::kTypeLabel}}, settings(30, 229, 111, 20, 15) + kRightLabel, {}},
        {"StaticText12", "Label", {{"Text", &Multilingua::kSecurityLabel}}, settings(279, 229, 101, 20, 16) + kRightLabel, {}},
        {"StaticText7", "Label", {{"Text", &Multilingua::kRequired}}, settings(496, 200, 100, 20, 17) + kGreyLabel, {}},
        {"StaticText8", "Label", {{"Text", &Multilingua::kRequired}}, settings(496, 258, 100, 20, 18) + kGreyLabel, {}},
        {"StaticText9", "Label", {{"Text", &Multilingua::kRequired}}, settings(496, 286, 100, 20, 19) + kGreyLabel, {}},
        {"ST_RequiredMailBox", "Label", {{"Text", &Multilingua::kRequired}}, settings(496, 314, 100, 20, 20) + kGreyLabel, {}},
        {"Label2", "Label", {{"Text", &Multilingua::kBouncesPerConnection}}, settings(188, 410, 271, 20, 21) + kLabel, {}},
        {"Popup_BouncesPerConnection", "PopupMenu", {},
         settings(108, 410, 74, 20, 22) + PropertyList{{"InitialValue", QString()}},
         {{"Change", "Popup_BouncesPerConnection_Change"}}},
        {"Label1", "Label", {{"Text", &kStandardButtons::kDownloadBtn}}, settings(36, 410, 69, 20, 23) + kLabel,
         {{"Open", "Label1_Open"}}},
        {"StaticText5", "Label", {{"Text", &Dates::kDate_Minutes}}, settings(253, 381, 131, 20, 24) + kLabel, {}},
        {"Popup_Schedule", "PopupMenu", {},
         settings(186, 381, 60, 20, 25)
             + PropertyList{{"InitialValue", QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n10\r\n15\r\n20\r\n25\r\n30\r\n45\r\n60")},
                            {"SelectedRowIndex", 0}},
         {{"Open", "Popup_Schedule_Open"}, {"Change", "Popup_Schedule_Change"}}},
        {"CK_Schedule", "CheckBox", {{"Caption", &Multilingua::kCheckMailboxEvery}},
         settings(27, 382, 158, 20, 26) + PropertyList{{"VisualState", 0}},
         {{"Open", "CK_Schedule_Open"}, {"Action", "CK_Schedule_Action"}}},
        {"Popup_BounceLimit", "PopupMenu", {},
         settings(271, 535, 60, 20, 27)
             + PropertyList{{"InitialValue", QStringLiteral("1\r\n2\r\n3\r\n4\r\n5\r\n10\r\n15\r\n20\r\n25\r\n30\r\n35\r\n45\r\n50")},
                            {"SelectedRowIndex", 0}},
         {{"Change", "Popup_BounceLimit_Change"}}},
        {"ED_Skip", "TextField", {},
         settings(264, 482, 80, 22, 28) + kField
             + PropertyList{{"Text", QStringLiteral("25000")}, {"ValidationMask", QStringLiteral("#########")}},
         {{"GotFocus", "ED_Skip_GotFocus"}, {"KeyDown", "ED_Skip_KeyDown"}, {"LostFocus", "ED_Skip_LostFocus"},
          {"TextChange", "ED_Skip_TextChange"}}},
        {"CK_BounceLimit", "CheckBox", {{"Caption", &Multilingua::kMarkAddressesWithMoreThan}},
         settings(27, 535, 243, 20, 29) + PropertyList{{"VisualState", 1}},
         {{"Open", "CK_BounceLimit_Open"}, {"Action", "CK_BounceLimit_Action"}}},
        {"CK_Delete", "CheckBox", {{"Caption", &Multilingua::kRemoveBouncesFromServer}},
         settings(27, 509, 402, 20, 30) + PropertyList{{"VisualState", 1}},
         {{"Action", "CK_Delete_Action"}}},
        {"CK_Skip", "CheckBox", {{"Caption", &Multilingua::kSkipMessagesGreaterThan}},
         settings(27, 483, 234, 20, 31) + PropertyList{{"VisualState", 1}},
         {{"Action", "CK_Skip_Action"}, {"Open", "CK_Skip_Open"}}},
        {"Label3", "Label", {{"Text", &Multilingua::kAccount}},
         settings(27, 123, 302, 20, 32) + kLabel + PropertyList{{"Bold", true}, {"Transparent", true}}, {}},
        {"Label4", "Label", {{"Text", &Multilingua::kConnection}},
         settings(27, 347, 283, 20, 33) + kLabel + PropertyList{{"Bold", true}, {"Transparent", true}}, {}},
        {"Label5", "Label", {{"Text", &Multilingua::kProcessing}},
         settings(27, 445, 265, 20, 34) + kLabel + PropertyList{{"Bold", true}, {"Transparent", true}}, {}},
        {"Separator1", "Separator", {}, settings(27, 146, 580, 4, 35), {}},
        {"Separator2", "Separator", {}, settings(27, 370, 580, 4, 36), {}},
        {"Separator3", "Separator", {}, settings(22, 468, 580, 4, 37), {}},

        // ---- Toolbar, timers, status bar and results strip -----------------------------------------
        {"POP3Booster", "Timer", {}, kTimer + PropertyList{{"Period", 10}, {"RunMode", 0}},
         {{"Action", "POP3Booster_Action"}}},
        {"PushConnect", "PushButton", {{"Caption", &kStandardButtons::kConnectBtn}},
         kCommon + onWindow() + geometry(687, 38, 76, 20) + locks("TR") + tabIndex(5) + font("System", 0)
             + PropertyList{{"Visible", false}, {"Default", false}, {"Cancel", false}},
         {{"Action", "PushConnect_Action"}}},
        {"Timer_Schedule", "Timer", {}, kTimer + PropertyList{{"Period", 0}, {"RunMode", 0}},
         {{"Action", "Timer_Schedule_Action"}}},
        {"Timer_UpdateStatus", "Timer", {}, kTimer + PropertyList{{"Period", 1000}, {"RunMode", 0}},
         {{"Action", "Timer_UpdateStatus_Action"}}},
        {"ToolbarMain", "Toolbar_Main", {}, {{"Visible", true}},
         {{"Open", "ToolbarMain_Open"}, {"Action", "ToolbarMain_Action"},
          {"DropDownMenuAction", "ToolbarMain_DropDownMenuAction"}}},
        {"ToolbarSeparator", "Separator", {},
         kCommon + onWindow() + geometry(1172, -7, 40, 21) + locks("LT") + tabIndex(11) + PropertyList{{"Visible", false}},
         {}},
        {"InterfaceHandler", "cInterfaceHandler", {}, {},
         {{"Finish", "InterfaceHandler_Finish"}, {"UpdateStatusMsg", "InterfaceHandler_UpdateStatusMsg"},
          {"LogConnection", "InterfaceHandler_LogConnection"}, {"SetProgressBar", "InterfaceHandler_SetProgressBar"},
          {"NewMessage", "InterfaceHandler_NewMessage"}, {"Reconnect", "InterfaceHandler_Reconnect"},
          {"PointerUpdate", "InterfaceHandler_PointerUpdate"}},
         false},
        {"POP3_ProgressBar", "ProgressBar", {},
         kCommon + onWindow() + geometry(494, 631, 119, 10) + locks("RB") + tabIndex(12)
             + PropertyList{{"Visible", false}, {"Value", 0.0}, {"MaximumValue", 0}, {"Indeterminate", false}},
         {}},
        {"StatusMessage", "Label", {{"Text", &GenericStatus::kStatus_Idle}},
         kCommon + onWindow() + geometry(32, 629, 452, 16) + locks("LRB") + tabIndex(13) + font("SmallSystem", 0)
             + PropertyList{{"Multiline", false}, {"Selectable", false}, {"TextAlignment", 0}, {"TextColor", 0x4C4C4C}},
         {{"Open", "StatusMessage_Open"}}},
        {"CV_ConnectionStatus", "Canvas", {},
         kCommon + onWindow() + geometry(7, 632, 22, 11) + locks("LB") + tabIndex(14) + kIcon,
         {{"Open", "CV_ConnectionStatus_Open"}}},
        {"PagePanel_Results", "PagePanel", {},
         kCommon + onWindow() + geometry(0, 8, 620, 70) + locks("LT") + tabIndex(15)
             + PropertyList{{"PanelCount", 2}, {"SelectedPanelIndex", 0}},
         {}},
        {"Label_Valid2", "Label", {{"Text", &Multilingua::kBounces_Hard_Permanent}},
         strip(290, 20, 132, 20, 0) + font("System", 13, true) + kStripLabel, {}},
        {"Label_Valid", "Label", {{"Text", &Multilingua::kBounces_Soft_Temporary}},
         strip(83, 20, 132, 20, 1) + font("System", 13, true) + kStripLabel, {}},
        {"CV_GoodMails_Icon", "Canvas", {{"Backdrop", nullptr, "Icon_SoftBounce_45x45"}},
         strip(28, 22, 45, 45, 2) + kIcon, {}},
        {"CV_SoftBounces", "cColoredCountLabel", {},
         strip(81, 42, 103, 20, 3) + PropertyList{{"BackColor", 0}, {"TextColor", 0}, {"FormattedCount", QString()}},
         {{"MouseDown", "CV_SoftBounces_MouseDown"}}},
        {"CV_Duplicates_Icon", "Canvas", {{"Backdrop", nullptr, "Icon_HardBounce_45x45"}},
         strip(235, 22, 45, 45, 4) + kIcon, {}},
        {"CV_HardBounces", "cColoredCountLabel", {},
         strip(288, 42, 103, 20, 5) + PropertyList{{"BackColor", 0}, {"TextColor", 0}, {"FormattedCount", QString()}},
         {{"MouseDown", "CV_HardBounces_MouseDown"}}},
        {"CV_BadMails_Icon", "Canvas", {{"Backdrop", nullptr, "Icon_Repeating_45x45"}},
         strip(438, 22, 45, 45, 6) + kIcon, {}},
        {"CV_Duplicates", "cColoredCountLabel", {},
         strip(492, 42, 103, 20, 7) + PropertyList{{"BackColor", 0}, {"TextColor", 0}, {"FormattedCount", QString()}},
         {{"MouseDown", "CV_Duplicates_MouseDown"}}},
        {"Label_Valid1", "Label", {{"Text", &Multilingua::kRepeating}},
         strip(494, 20, 132, 20, 8) + font("System", 13, true) + kStripLabel, {}},
    };
    // Other code depends on these rows. sessionRunning reads the caption of PushConnect, which
    // stands at 687, beyond the 620-wide window, with Visible false, so the row must stay although
    // it is not shown. Account_FromPanel takes the schedule and the bounce limit as row numbers,
    // so new values belong at the end of those InitialValue lists: row 5 of Popup_Schedule is 10,
    // and a value added at the front would make it 5.
    return controls;
}
