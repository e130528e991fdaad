/*
 * Gives each interface text a function name that the compiler can check: an inline function hands
 * one fixed key and the caller's language to TextCatalog::text and returns the QString that comes
 * back. The key is the namespace name, a dot and the function name, the form that CatalogData
 * describes for its rows, so an accessor and its row are tied by spelling alone. Nothing is kept
 * here between calls; each call asks the catalogue again, and the functions neither call nor
 * depend on one another. To add a text, a function here and a row with the same key go together.
 */
#pragma once

// One accessor per catalogue constant: Module::kName(language) gives the text of "Module.kName".

#include "TextCatalog.h"

namespace GenericErrors {
// Two prefixes share this namespace: this function and the next begin with kGenericError_, the
// rest with kError_. The prefix is part of the key, so
// "GenericErrors.kError_FileNotFoundUndefined" would be a different key from the one asked for
// here. When renaming, change the function name, the literal and the catalogue row together; the
// compiler finds callers of the old function name, but it does not compare the literal with
// anything.
inline QString kGenericError_FileNotFoundUndefined(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kGenericError_FileNotFoundUndefined", language); }
inline QString kGenericError_CreatingFileShort(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kGenericError_CreatingFileShort", language); }
// Left out, the language argument is a null QString, which is how SettingsRows::security() calls
// kNone() to get the current language. Pass a language to ask for a particular one. The choice
// holds for that one call, so a caller that joins several texts has to pass the same language to
// each of them or the result may mix two.
inline QString kError_Unexpected(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_Unexpected", language); }
// A key of its own and not an ending added to the text of kError_Unexpected. The catalogue is
// asked for the longer key as a whole, so a change of wording in one of the two texts does not
// reach the other.
inline QString kError_Unexpected_Relaunch(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_Unexpected_Relaunch", language); }
// Close in name to kError_FileNotFoundGeneric below and kGenericError_FileNotFoundUndefined above,
// but each of the three has its own key. Pick by the text wanted and do not treat them as aliases;
// rewording one row leaves messages that use the other two as they were.
inline QString kError_FileDoesNotExist(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FileDoesNotExist", language); }
inline QString kError_FileNotFoundGeneric(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FileNotFoundGeneric", language); }
inline QString kError_DirectoryHasWrongPrivileges(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_DirectoryHasWrongPrivileges", language); }
inline QString kError_NotEnoughMemory(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_NotEnoughMemory", language); }
inline QString kError_FileInUse(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FileInUse", language); }
inline QString kError_FilenameInvalid(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FilenameInvalid", language); }
// This and kError_FileNotSaved are likewise two rows, not two names for one text. Before removing
// either, look for callers of that exact function, since the other does not stand in for it.
inline QString kError_CantSaveFile(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_CantSaveFile", language); }
inline QString kError_FileNotSaved(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FileNotSaved", language); }
inline QString kError_EncodingNotAvailable(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_EncodingNotAvailable", language); }
inline QString kError_UnableToPostReview(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_UnableToPostReview", language); }
inline QString kError_UnableToSendTicket(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_UnableToSendTicket", language); }
inline QString kError_LoadingFailed(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_LoadingFailed", language); }
inline QString kError_NothingPrinted(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_NothingPrinted", language); }
// Forms a pair with the function after it, whose key adds "Explanation". The two are fetched by
// separate calls and nothing here joins them, so a caller that shows both passes the same language
// twice and decides itself how they are laid out.
inline QString kError_FolderNotAnswering(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FolderNotAnswering", language); }
inline QString kError_FolderNotAnsweringExplanation(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FolderNotAnsweringExplanation", language); }
inline QString kError_PagesAfterLastPage(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_PagesAfterLastPage", language); }
// This and the next text go with the two causes that SessionTarget describes for its error field.
// By those rules "::1" needs brackets, as in "[::1]:995", and a port of 70000 is refused, while a
// port of 0 is no error but selects the default port. The text takes no address or port as an
// argument, so it comes back the same whatever the user typed.
inline QString kError_IPv6NeedsBrackets(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_IPv6NeedsBrackets", language); }
inline QString kError_PortOutOfRange(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_PortOutOfRange", language); }
// Five whole texts follow, one each for a folder, a fifo, a socket, a device and a dangling link.
// The kind of path is not an argument, so the caller chooses it by choosing the function. A
// further kind needs a function and a catalogue row of its own, and a branch in the code that
// picks among them.
inline QString kError_PathIsFolder(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_PathIsFolder", language); }
inline QString kError_PathIsFifo(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_PathIsFifo", language); }
inline QString kError_PathIsSocket(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_PathIsSocket", language); }
inline QString kError_PathIsDevice(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_PathIsDevice", language); }
inline QString kError_PathIsDanglingLink(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_PathIsDanglingLink", language); }
inline QString kError_FileUnreadable(const QString &language = QString()) { return TextCatalog::text("GenericErrors.kError_FileUnreadable", language); }
} // namespace GenericErrors

namespace kisnotequalto {
// The namespace is named after a comparison that has no function inside it; its name serves as the
// key prefix for the four comparisons that do. Names here are in lower case after the k, unlike
// the capitals used in the other namespaces, and the literals repeat that:
// "kisnotequalto.kStartsWith" is not the string passed for kstartswith.
inline QString kcontains(const QString &language = QString()) { return TextCatalog::text("kisnotequalto.kcontains", language); }
inline QString kisequalto(const QString &language = QString()) { return TextCatalog::text("kisnotequalto.kisequalto", language); }
inline QString kstartswith(const QString &language = QString()) { return TextCatalog::text("kisnotequalto.kstartswith", language); }
inline QString kendswith(const QString &language = QString()) { return TextCatalog::text("kisnotequalto.kendswith", language); }
} // namespace kisnotequalto

namespace GenericStrings {
inline QString kWarning(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kWarning", language); }
// One single text, not to be mixed up with the namespaces GenericErrors and kErrors, whose
// messages have names that go on after "kError_". The full name GenericStrings::kError at the call
// keeps the difference visible.
inline QString kError(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kError", language); }
inline QString kUntitled(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kUntitled", language); }
inline QString kBytes(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kBytes", language); }
// The four kDel functions give interface texts, which can differ from one language to another.
// Code that remembers a choice among them should keep a row or another fixed value, as the account
// settings do with their row indexes: a text saved in one language may not match the text fetched
// in the next.
inline QString kDelColon(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kDelColon", language); }
inline QString kDelComma(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kDelComma", language); }
inline QString kDelSemicolon(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kDelSemicolon", language); }
inline QString kDelTab(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kDelTab", language); }
inline QString kAll(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kAll", language); }
// The underscore is part of the name and of the key. Multilingua::kPrefs is a separate text with a
// separate row, so a change to the wording for preferences may need both, besides the menu and
// button texts in StandardMenus and kStandardButtons.
inline QString kPrefPanel_General(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kPrefPanel_General", language); }
inline QString kIncludeColumnHeaders(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kIncludeColumnHeaders", language); }
inline QString kProgress(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kProgress", language); }
inline QString kCaution(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kCaution", language); }
inline QString kPage(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kPage", language); }
// Names that end in Label are found in three namespaces: here, in GenericLabels and in
// Multilingua. Look through all three before adding a label, since a second row with the same
// wording would have to be translated and kept in step separately.
inline QString kPasswordLabel(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kPasswordLabel", language); }
inline QString kHostLabel(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kHostLabel", language); }
// Named without a Label ending, unlike the two functions before it. The ending has no effect on
// the call; this accessor passes its key and returns the text just as they do, adding no
// punctuation of its own.
inline QString kEmailAddress(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kEmailAddress", language); }
inline QString kAutomatic(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kAutomatic", language); }
inline QString kStartup(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kStartup", language); }
inline QString kLicenseAgreement(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kLicenseAgreement", language); }
inline QString kAnonymousScoring(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kAnonymousScoring", language); }
inline QString kYourName(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kYourName", language); }
inline QString kWriteReview(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kWriteReview", language); }
inline QString kThankYou(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kThankYou", language); }
// Takes no number, although the name speaks of characters left. The text comes back as the
// catalogue has it, so the caller has to combine it with the count, and has to fetch or fill it
// again when the count changes.
inline QString kCharactersRemaining(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kCharactersRemaining", language); }
// The count is not an argument here either. Choosing between this function, kOneReview and
// kNoReviews is up to the caller, by their names for several, one and none. A caller that used
// this one for each count would leave the other two wordings unused.
inline QString kReviews(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kReviews", language); }
inline QString kOneReview(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kOneReview", language); }
inline QString kNoReviews(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kNoReviews", language); }
inline QString kRecentQuestions(const QString &language = QString()) { return TextCatalog::text("GenericStrings.kRecentQuestions", language); }
} // namespace GenericStrings

namespace GenericMenus {
// Separate from Multilingua::kNone, which fills row 0 of the security pop-up. Changing the
// catalogue row of kNoneItem does not change that pop-up, and changing kNone does not change what
// is returned here.
inline QString kNoneItem(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kNoneItem", language); }
inline QString kEditPasteSpecial(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kEditPasteSpecial", language); }
// Three clearing texts exist under different keys: this one, StandardMenus::kEditClearMenu and
// kStandardButtons::kClearBtn. They share no wording through the code, so each is translated on
// its own and can be reworded without moving the others.
inline QString kClearRecentMenu(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kClearRecentMenu", language); }
// Differs by a few letters from kConnectionMenu at the end of this namespace, and both compile
// wherever either does. kStandardButtons::kConnectBtn is a third text, for a button; check which
// of the three is meant when editing a call.
inline QString kConnectMenu(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kConnectMenu", language); }
// The counterpart of kStandardButtons::kCancelBtn under its own key. A menu and a button can
// therefore have different wording in a language, and a change meant for both has to be made in
// two rows.
inline QString kCancelMenu(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kCancelMenu", language); }
// Here "Generic" stands in the function name as well as in the namespace, so the key contains it
// twice: "GenericMenus.kGenericDeleteAsMenu". Shortening one of the two gives a key that no longer
// belongs to the same row. The function takes no item name, so a caller that wants one in the menu
// text adds it.
inline QString kGenericDeleteAsMenu(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kGenericDeleteAsMenu", language); }
inline QString kGenericRenameAsMenu(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kGenericRenameAsMenu", language); }
inline QString kConnectionMenu(const QString &language = QString()) { return TextCatalog::text("GenericMenus.kConnectionMenu", language); }
} // namespace GenericMenus

namespace GenericStatus {
// Names in this namespace have an underscore after kStatus, while those in the namespace kStatus
// have none, as in kStatus::kStatusSavingAddressList. Mixing the two forms in a function call does
// not compile, but in a literal it does, and then asks the catalogue for another key.
inline QString kStatus_Initializing(const QString &language = QString()) { return TextCatalog::text("GenericStatus.kStatus_Initializing", language); }
// Neither this function nor kStatus_SavingCustom has a parameter for what is being loaded or
// saved. The catalogue text is returned as it stands, and anything that varies from case to case
// has to be put in by the caller after the call.
inline QString kStatus_LoadingCustom(const QString &language = QString()) { return TextCatalog::text("GenericStatus.kStatus_LoadingCustom", language); }
inline QString kStatus_SavingCustom(const QString &language = QString()) { return TextCatalog::text("GenericStatus.kStatus_SavingCustom", language); }
inline QString kStatus_WaitingForFile(const QString &language = QString()) { return TextCatalog::text("GenericStatus.kStatus_WaitingForFile", language); }
// Like the others, this returns a copy of the text by value. A status line set from it does not
// follow a later change of language by itself; the accessor has to be called again and the line
// set anew.
inline QString kStatus_Idle(const QString &language = QString()) { return TextCatalog::text("GenericStatus.kStatus_Idle", language); }
inline QString kStatus_UpdatingPreferences(const QString &language = QString()) { return TextCatalog::text("GenericStatus.kStatus_UpdatingPreferences", language); }
} // namespace GenericStatus

namespace GenericLabels {
// A small namespace beside the labels in GenericStrings and Multilingua. Moving a function from
// one of these namespaces to another also changes the key prefix, so the catalogue row has to be
// renamed with it, here from "GenericLabels." to the new name and a dot.
inline QString kTextEncodingLabel(const QString &language = QString()) { return TextCatalog::text("GenericLabels.kTextEncodingLabel", language); }
// One of several find texts, with kStandardButtons::kFindBtn and the StandardMenus functions
// kEditFindSubMenu and kEditFindAgainMenu. Each has its own key, so a field label, a button and a
// menu can be worded differently.
inline QString kFindLabel(const QString &language = QString()) { return TextCatalog::text("GenericLabels.kFindLabel", language); }
} // namespace GenericLabels

namespace kGenericAlerts {
// The explanation is declared before the alert it belongs to, kAlert_SaveChangesBeforeClosing. The
// order has no effect, since each function stands alone, but a caller has to take care which of
// the two it puts in the main line and which in the smaller text.
inline QString kAlert_SaveChangesBeforeClosing_Explanation(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_SaveChangesBeforeClosing_Explanation", language); }
inline QString kAlert_SaveChangesBeforeClosing(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_SaveChangesBeforeClosing", language); }
// Has its own explanation two functions down, kAlert_SaveWaiting_Explanation, with
// kAlert_SaveRunning standing between them. Match the two by name and not by position.
inline QString kAlert_SaveWaiting(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_SaveWaiting", language); }
inline QString kAlert_SaveRunning(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_SaveRunning", language); }
inline QString kAlert_SaveWaiting_Explanation(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_SaveWaiting_Explanation", language); }
// For saving, exporting, printing and reading there are separate Running texts but no explanation
// named after any of them; the one explanation with Running in its name is
// kAlert_WorkRunning_Explanation. A new kind of running work needs its own alert text, and an
// explanation as well if that one does not fit.
inline QString kAlert_ExportRunning(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_ExportRunning", language); }
inline QString kAlert_PrintRunning(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_PrintRunning", language); }
inline QString kAlert_ReadRunning(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_ReadRunning", language); }
inline QString kAlert_WorkRunning_Explanation(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_WorkRunning_Explanation", language); }
// Its companion below ends in "Comment", without an underscore, where the earlier pairs in this
// namespace end in "_Explanation". Code that built the second key by adding a fixed ending to the
// first would miss one form or the other, which is a reason to call the two functions by name.
inline QString kAlert_ResetPreferencesToFactoryDefault(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_ResetPreferencesToFactoryDefault", language); }
inline QString kAlert_ResetPreferencesToFactoryDefaultComment(const QString &language = QString()) { return TextCatalog::text("kGenericAlerts.kAlert_ResetPreferencesToFactoryDefaultComment", language); }
} // namespace kGenericAlerts

namespace Dates {
// The plain kDate and the three longer names are separate texts, and none takes a date or a
// number. The caller works out which case applies and adds any figure itself. The text for days
// gone by is not in this namespace but in Multilingua, as kDaysAgo.
inline QString kDate(const QString &language = QString()) { return TextCatalog::text("Dates.kDate", language); }
inline QString kDate_Minutes(const QString &language = QString()) { return TextCatalog::text("Dates.kDate_Minutes", language); }
inline QString kDate_Yesterday(const QString &language = QString()) { return TextCatalog::text("Dates.kDate_Yesterday", language); }
inline QString kDate_Today(const QString &language = QString()) { return TextCatalog::text("Dates.kDate_Today", language); }
} // namespace Dates

namespace Version {
// Returns the text of a catalogue row, not the argument it was given. A caller that needs the code
// it passed in should keep that value, and use this function when it wants what the catalogue has
// under this key.
inline QString kLanguageCode(const QString &language = QString()) { return TextCatalog::text("Version.kLanguageCode", language); }
inline QString kAppCopyright(const QString &language = QString()) { return TextCatalog::text("Version.kAppCopyright", language); }
// The document type's name as interface text, which can change with the language. It is therefore
// no fixed identifier for a file type; a value that is saved or compared later has to come from
// somewhere else.
inline QString kAppDocTypeDisplayName(const QString &language = QString()) { return TextCatalog::text("Version.kAppDocTypeDisplayName", language); }
} // namespace Version

namespace StandardMenus {
// Menu titles and the items inside them both end in Menu, so the ending does not tell them apart:
// kFileMenu goes with a whole menu by its name and kFileNewMenu with one entry. The functions
// return text alone; shortcuts, enabled state and placement are up to the code that builds the
// menu.
inline QString kFileMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileMenu", language); }
inline QString kEditMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditMenu", language); }
inline QString kFileNewMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileNewMenu", language); }
inline QString kFileOpenMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileOpenMenu", language); }
inline QString kFileCloseMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileCloseMenu", language); }
// Here "as" is in lower case, in the function name and in the key, whereas the button is
// kSaveAsBtn. Copying the spelling of one to the other gives a name that does not compile, or a
// literal that is another key.
inline QString kFileSaveasMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileSaveasMenu", language); }
inline QString kFileSaveMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileSaveMenu", language); }
inline QString kFilePageSetupMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFilePageSetupMenu", language); }
inline QString kFilePrintMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFilePrintMenu", language); }
// Each menu text is looked up when its function is called. A menu filled once keeps the strings it
// was given, so a program that lets the user change language has to fill its menus again for the
// new texts to appear.
inline QString kFileQuitMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileQuitMenu", language); }
inline QString kEditUndoMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditUndoMenu", language); }
inline QString kEditRedoMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditRedoMenu", language); }
inline QString kEditCutMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditCutMenu", language); }
inline QString kEditCopyMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditCopyMenu", language); }
// The paste command of this namespace. Its special variant is kept elsewhere, as
// GenericMenus::kEditPasteSpecial, so the Edit texts are not all in one place and a change to
// their wording has to look at both namespaces.
inline QString kEditPasteMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditPasteMenu", language); }
inline QString kEditClearMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditClearMenu", language); }
inline QString kEditSelectAllMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditSelectAllMenu", language); }
// Ends in SubMenu, unlike the entries around it. The accessor returns one string, not a menu; the
// entries that go below it are fetched by their own functions, such as kEditFindAgainMenu.
inline QString kEditFindSubMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditFindSubMenu", language); }
inline QString kEditFindAgainMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditFindAgainMenu", language); }
inline QString kWindowMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kWindowMenu", language); }
// Declared between the Window and the Open Recent texts although its name puts it under Edit. The
// declarations do not give the order of entries in a menu, so do not use their position here as a
// layout; the code that builds the menu sets the order.
inline QString kEditPreferencesMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditPreferencesMenu", language); }
// Goes with GenericMenus::kClearRecentMenu in the other menu namespace. Both are fixed texts; the
// names of recent files are data and have no accessor here.
inline QString kFileOpenRecentMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kFileOpenRecentMenu", language); }
inline QString kHelpMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kHelpMenu", language); }
// The application name is not an argument. If the wording in some language needs it, it has to be
// in the catalogue text already or be added by the caller, and the same goes for kAppleAboutMenu
// below.
inline QString kHelpAppHelpMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kHelpAppHelpMenu", language); }
inline QString kHelpSupportMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kHelpSupportMenu", language); }
inline QString kHelpHomePageMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kHelpHomePageMenu", language); }
// The platform in the name is part of the key and nothing more: the accessor does not test which
// system it runs on. Whether and where the entry is shown has to be decided by the caller.
inline QString kAppleAboutMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kAppleAboutMenu", language); }
inline QString kEditGoToMenu(const QString &language = QString()) { return TextCatalog::text("StandardMenus.kEditGoToMenu", language); }
} // namespace StandardMenus

namespace kStandardButtons {
// Most button texts are gathered here and end in Btn, but some stay with their subject:
// kCheckForUpdates::kCheckNowBtn and kFileChooser::kChooserOpenBtn. Look there too when changing
// button wording throughout the interface. Code that needs to know which button was pressed should
// go by the button itself, since these texts vary with the language.
inline QString kYesBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kYesBtn", language); }
inline QString kNoBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kNoBtn", language); }
inline QString kCloseBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kCloseBtn", language); }
inline QString kCancelBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kCancelBtn", language); }
inline QString kFindBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kFindBtn", language); }
inline QString kClearBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kClearBtn", language); }
inline QString kOkBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kOkBtn", language); }
inline QString kCreateBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kCreateBtn", language); }
inline QString kExportBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kExportBtn", language); }
// By their names the save, do-not-save and wait texts fit the save alerts in kGenericAlerts, but
// no code here links a button to an alert. Whoever builds the dialog picks the functions and has
// to keep question and answers consistent, in one language.
inline QString kSaveBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kSaveBtn", language); }
inline QString kDoNotSaveBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kDoNotSaveBtn", language); }
inline QString kWaitBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kWaitBtn", language); }
inline QString kSelectBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kSelectBtn", language); }
// Four functions in this namespace have related names: this one, kResetBtn, kRestoreDefaultsBtn
// and kRestoreFactorySettingsBtn. Each asks for a row of its own. Before using one in a new place,
// compare the texts in the catalogue, because the names alone do not settle which wording suits.
inline QString kFactorySettingsBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kFactorySettingsBtn", language); }
// Start and stop are two texts. A button that switches between them has to be given the other text
// by its owner each time the state changes; the accessor knows nothing of the state.
inline QString kStartBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kStartBtn", language); }
inline QString kStopBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kStopBtn", language); }
inline QString kPrintBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kPrintBtn", language); }
inline QString kNotYetBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kNotYetBtn", language); }
// The button's counterpart of GenericMenus::kConnectMenu. The two rows are independent, so a new
// term for connecting has to be entered in both to appear in the menu and on the button.
inline QString kConnectBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kConnectBtn", language); }
inline QString kResetBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kResetBtn", language); }
inline QString kRestoreDefaultsBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kRestoreDefaultsBtn", language); }
inline QString kUpdateBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kUpdateBtn", language); }
inline QString kSendBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kSendBtn", language); }
// Preferences have a button text here, a menu text in StandardMenus::kEditPreferencesMenu and a
// short one in Multilingua::kPrefs. The three are looked up apart, which allows a shorter word
// where there is little room.
inline QString kPreferencesBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kPreferencesBtn", language); }
inline QString kHelpBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kHelpBtn", language); }
inline QString kDownloadBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kDownloadBtn", language); }
// This name and the next differ by two letters and have the same signature, so an exchange of the
// two compiles and shows up on screen only. Check the direction at the call when editing code that
// enables or disables something.
inline QString kActivateBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kActivateBtn", language); }
inline QString kDeactivateBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kDeactivateBtn", language); }
// Stands apart from kSaveBtn, further up among these functions. The two are separate rows, and the
// ellipsis or other marks a platform expects would have to be in the catalogue text or be added by
// the caller, as the accessor adds nothing.
inline QString kSaveAsBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kSaveAsBtn", language); }
inline QString kCheckAllBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kCheckAllBtn", language); }
inline QString kRenameBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kRenameBtn", language); }
inline QString kWhatsNewBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kWhatsNewBtn", language); }
// The longest of the factory settings names, not a replacement for kFactorySettingsBtn above.
// Removing that one because this one exists would break each caller that still names it.
inline QString kRestoreFactorySettingsBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kRestoreFactorySettingsBtn", language); }
inline QString kSubmitReviewBtn(const QString &language = QString()) { return TextCatalog::text("kStandardButtons.kSubmitReviewBtn", language); }
} // namespace kStandardButtons

namespace kCheckForUpdates {
// Update texts of several sorts share this namespace: a menu entry, messages, errors, a status
// line, a title and a button. The ending of the name shows the sort in some cases, as with Menu
// and Btn, but not in all of them.
inline QString kCheckForUpdatesMenu(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kCheckForUpdatesMenu", language); }
inline QString kFreeUpgradeAvailable(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kFreeUpgradeAvailable", language); }
// Goes by name with kVersionUpToDateCommentShort further down, as kDownloadSuccessful goes with
// kDownloadSuccessfulComment. The second text of a pair is not declared next to the first, so look
// for it by its name.
inline QString kVersionUpToDate(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kVersionUpToDate", language); }
inline QString kCheckingForUpdates(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kCheckingForUpdates", language); }
// The two error names of this namespace have no underscore after kError, unlike those in
// GenericErrors and kErrors. They are texts alone: finding out that the server could not be
// reached or that data is corrupt happens before the call, and the cause cannot be passed in.
inline QString kErrorContactingServer(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kErrorContactingServer", language); }
inline QString kErrorCorruptData(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kErrorCorruptData", language); }
inline QString kDownloadSuccessful(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kDownloadSuccessful", language); }
// A status text that stays with the update texts and not in the namespace kStatus. It has no
// parameter for a version or for progress, so figures shown beside it come from the caller.
inline QString kStatusDownloadingNewVersion(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kStatusDownloadingNewVersion", language); }
inline QString kDownloadSuccessfulComment(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kDownloadSuccessfulComment", language); }
inline QString kUpdateTitle(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kUpdateTitle", language); }
inline QString kVersionUpToDateCommentShort(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kVersionUpToDateCommentShort", language); }
inline QString kSoftwareUpdate(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kSoftwareUpdate", language); }
// The spelling changes within this namespace: kCheckForUpdatesMenu has a capital F, while this
// function and two others have "Checkfor" and "atLaunch" with small letters. The literals follow
// the function names exactly, so a tidied spelling has to be carried through the function, its
// key, the catalogue row and each call at once.
inline QString kCheckforUpdatesatLaunchComment(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kCheckforUpdatesatLaunchComment", language); }
inline QString kCheckforUpdatesatLaunch(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kCheckforUpdatesatLaunch", language); }
inline QString kCheckNowBtn(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kCheckNowBtn", language); }
// The third text with the same beginning, beside the plain kCheckforUpdatesatLaunch and the one
// that ends in Comment. Completion in an editor lists them together; pick by the ending, since all
// three have the same type and compile in each other's place.
inline QString kCheckforUpdatesatLaunchMessage(const QString &language = QString()) { return TextCatalog::text("kCheckForUpdates.kCheckforUpdatesatLaunchMessage", language); }
} // namespace kCheckForUpdates

namespace kMenus {
// Preset texts are divided over several namespaces: the two commands are here, the label is
// Multilingua::kPresetsLabel, and the questions about deleting and updating are in kAlerts. If the
// term for a preset changes in a language, all of these rows need it.
inline QString kSaveCurrentPresetAs(const QString &language = QString()) { return TextCatalog::text("kMenus.kSaveCurrentPresetAs", language); }
inline QString kRemoveCurrentPreset(const QString &language = QString()) { return TextCatalog::text("kMenus.kRemoveCurrentPreset", language); }
} // namespace kMenus

namespace kHelp {
// A namespace with a single function. The prefix is still needed, because the key is formed from
// namespace and name, here "kHelp.kHelpRemove"; moving the function into a larger group would
// change the key.
inline QString kHelpRemove(const QString &language = QString()) { return TextCatalog::text("kHelp.kHelpRemove", language); }
} // namespace kHelp

namespace Multilingua {
// Hard and soft bounces have three sets of texts here: this pair, the pair kHardBounces and
// kSoftBounces, and the pair kBounces_Hard_Permanent and kBounces_Soft_Temporary. They are looked
// up under different keys and may be worded differently. Take both halves from the same set, so
// that a list or a choice reads consistently.
inline QString kBounce_Hard(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounce_Hard", language); }
inline QString kBounce_Soft(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounce_Soft", language); }
// Other, undefined and undefined permanent are three separate texts among the next three
// functions. Which of them applies is settled by the code that classifies a bounce; since the text
// depends on the language, a stored reason should be a code and not the string returned here.
inline QString kBounceReasonOther(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounceReasonOther", language); }
inline QString kUndefinedPermanentError(const QString &language = QString()) { return TextCatalog::text("Multilingua.kUndefinedPermanentError", language); }
inline QString kBounceReasonUndefined(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounceReasonUndefined", language); }
// Comes from the catalogue like the rest, so its wording can depend on the language. Code that
// compared incoming text with it would match the wording of the language it asked for and miss
// that of another.
inline QString kUnsubscribeCommand(const QString &language = QString()) { return TextCatalog::text("Multilingua.kUnsubscribeCommand", language); }
inline QString kBounces(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounces", language); }
inline QString kHardBounces(const QString &language = QString()) { return TextCatalog::text("Multilingua.kHardBounces", language); }
inline QString kSoftBounces(const QString &language = QString()) { return TextCatalog::text("Multilingua.kSoftBounces", language); }
// Close to kBounceType below and to kTypeLabel among the account texts. The bare name does not say
// what the type belongs to, so check the place where it is shown before reusing it for something
// else.
inline QString kType(const QString &language = QString()) { return TextCatalog::text("Multilingua.kType", language); }
inline QString kBounceReason(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounceReason", language); }
inline QString kCount(const QString &language = QString()) { return TextCatalog::text("Multilingua.kCount", language); }
inline QString kBounceType(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounceType", language); }
// The text for an age in days, without the number: the caller has the count and combines the two.
// Yesterday and today have texts of their own in Dates, so a caller that wants those words handles
// the first two days before it comes to this one.
inline QString kDaysAgo(const QString &language = QString()) { return TextCatalog::text("Multilingua.kDaysAgo", language); }
// With the next two functions this gives texts for an empty list, a single entry and several. The
// count is not passed, so for 0, 1 and 2 entries a caller following the names would call
// kListEmpty, kEntrySingle and kEntriesCustom, and would put the 2 into the last one itself.
inline QString kListEmpty(const QString &language = QString()) { return TextCatalog::text("Multilingua.kListEmpty", language); }
inline QString kEntrySingle(const QString &language = QString()) { return TextCatalog::text("Multilingua.kEntrySingle", language); }
inline QString kEntriesCustom(const QString &language = QString()) { return TextCatalog::text("Multilingua.kEntriesCustom", language); }
inline QString kBounces_Soft_Temporary(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounces_Soft_Temporary", language); }
inline QString kBounces_Hard_Permanent(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounces_Hard_Permanent", language); }
inline QString kRepeating(const QString &language = QString()) { return TextCatalog::text("Multilingua.kRepeating", language); }
inline QString kBounceList(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBounceList", language); }
// One of the texts for getting a list out of the program, with kFields and kFieldDelimiterLabel
// after it. The delimiters to choose from are named in GenericStrings by the kDel functions, so
// the label and its choices come from two namespaces.
inline QString kExportAsText(const QString &language = QString()) { return TextCatalog::text("Multilingua.kExportAsText", language); }
inline QString kResults(const QString &language = QString()) { return TextCatalog::text("Multilingua.kResults", language); }
inline QString kFields(const QString &language = QString()) { return TextCatalog::text("Multilingua.kFields", language); }
inline QString kFieldDelimiterLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kFieldDelimiterLabel", language); }
inline QString kPresetsLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kPresetsLabel", language); }
inline QString kRemoveEntriesFromList(const QString &language = QString()) { return TextCatalog::text("Multilingua.kRemoveEntriesFromList", language); }
// The texts for rules and their columns follow. The comparisons that stand in a rule's condition
// are not among them but in the namespace kisnotequalto, so a translator or maintainer working on
// the rules table needs both groups.
inline QString kRules(const QString &language = QString()) { return TextCatalog::text("Multilingua.kRules", language); }
inline QString kSkipAllRules(const QString &language = QString()) { return TextCatalog::text("Multilingua.kSkipAllRules", language); }
inline QString kHeaderName(const QString &language = QString()) { return TextCatalog::text("Multilingua.kHeaderName", language); }
inline QString kCondition(const QString &language = QString()) { return TextCatalog::text("Multilingua.kCondition", language); }
inline QString kValue(const QString &language = QString()) { return TextCatalog::text("Multilingua.kValue", language); }
inline QString kProcessThis(const QString &language = QString()) { return TextCatalog::text("Multilingua.kProcessThis", language); }
// Singular, where kResults further up is plural; they are two keys. The single letter of
// difference is easy to overlook, and either compiles in the other's place.
inline QString kResult(const QString &language = QString()) { return TextCatalog::text("Multilingua.kResult", language); }
// The subject, sender, message and recipient texts are for showing to the user. They follow the
// language, whereas header field names in a mail message are fixed words, so do not use what comes
// back to look for a header in a message.
inline QString kSubject(const QString &language = QString()) { return TextCatalog::text("Multilingua.kSubject", language); }
inline QString kSender(const QString &language = QString()) { return TextCatalog::text("Multilingua.kSender", language); }
inline QString kMessage(const QString &language = QString()) { return TextCatalog::text("Multilingua.kMessage", language); }
inline QString kRecipient(const QString &language = QString()) { return TextCatalog::text("Multilingua.kRecipient", language); }
inline QString kHeaders(const QString &language = QString()) { return TextCatalog::text("Multilingua.kHeaders", language); }
inline QString kPrefs(const QString &language = QString()) { return TextCatalog::text("Multilingua.kPrefs", language); }
// Separate from kLogToFile after it, and from the status texts for saving or failing to write the
// connection log, which are in kStatus. Those two groups share no wording through the code.
inline QString kLog(const QString &language = QString()) { return TextCatalog::text("Multilingua.kLog", language); }
inline QString kLogToFile(const QString &language = QString()) { return TextCatalog::text("Multilingua.kLogToFile", language); }
inline QString kAccount(const QString &language = QString()) { return TextCatalog::text("Multilingua.kAccount", language); }
inline QString kSaveNewAccountAs(const QString &language = QString()) { return TextCatalog::text("Multilingua.kSaveNewAccountAs", language); }
// Three account texts are easy to exchange: kAccount, kAccountIDLabel and kAccountLabel. The last
// is declared further down, away from the other two, so search by name before adding a fourth.
inline QString kAccountIDLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kAccountIDLabel", language); }
// The label for a type, while the rows "POP3", "APOP" and "IMAP" of SettingsRows::serverTypes()
// are literals and not catalogue texts. Those rows stay the same in each language, and
// SessionTarget::defaultPort takes such a type as text.
inline QString kTypeLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kTypeLabel", language); }
// The label beside the security choice. Of the rows in that choice, the catalogue supplies just
// the first, through kNone; the separator and the protocol names are literals in
// SettingsRows::security().
inline QString kSecurityLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kSecurityLabel", language); }
// SettingsRows::security() puts this text in row 0, the row for which SessionTarget::defaultPort
// chooses the plain port, such as 110 for POP3 instead of 995. The row number carries that
// meaning, not the word: code that compared the text would stop matching in another language.
inline QString kNone(const QString &language = QString()) { return TextCatalog::text("Multilingua.kNone", language); }
inline QString kMailboxLabelAbr(const QString &language = QString()) { return TextCatalog::text("Multilingua.kMailboxLabelAbr", language); }
inline QString kRequired(const QString &language = QString()) { return TextCatalog::text("Multilingua.kRequired", language); }
inline QString kConnection(const QString &language = QString()) { return TextCatalog::text("Multilingua.kConnection", language); }
// The text says that checking repeats but takes no period. The numbers offered are the rows of
// SettingsRows::schedulePeriods(), in minutes, and an account stores the row: row 6 stands for
// "15", not for 6 minutes.
inline QString kCheckMailboxEvery(const QString &language = QString()) { return TextCatalog::text("Multilingua.kCheckMailboxEvery", language); }
// A translated text, not to be confused with SettingsRows::bouncesPerConnection(), which gives the
// numbers "1" to "5000" and has nothing to do with the language. The names differ by the leading k
// and by their namespace.
inline QString kBouncesPerConnection(const QString &language = QString()) { return TextCatalog::text("Multilingua.kBouncesPerConnection", language); }
inline QString kProcessing(const QString &language = QString()) { return TextCatalog::text("Multilingua.kProcessing", language); }
// Neither this text nor kMarkAddressesWithMoreThan receives its limit. Both names end in a
// comparison, so the number and any unit are added by the caller or shown in a control of their
// own; languages that put the number elsewhere in the sentence have to be thought of in that code.
inline QString kSkipMessagesGreaterThan(const QString &language = QString()) { return TextCatalog::text("Multilingua.kSkipMessagesGreaterThan", language); }
inline QString kRemoveBouncesFromServer(const QString &language = QString()) { return TextCatalog::text("Multilingua.kRemoveBouncesFromServer", language); }
inline QString kMarkAddressesWithMoreThan(const QString &language = QString()) { return TextCatalog::text("Multilingua.kMarkAddressesWithMoreThan", language); }
inline QString kNameLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kNameLabel", language); }
// Not the same as the factory settings and restore texts in kStandardButtons, which are named as
// buttons. This one has no Btn ending and its own row.
inline QString kDefaultSettings(const QString &language = QString()) { return TextCatalog::text("Multilingua.kDefaultSettings", language); }
inline QString kAccountLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kAccountLabel", language); }
inline QString kEmailExclusionListLabel(const QString &language = QString()) { return TextCatalog::text("Multilingua.kEmailExclusionListLabel", language); }
inline QString kRemoteLists(const QString &language = QString()) { return TextCatalog::text("Multilingua.kRemoteLists", language); }
inline QString kDredge(const QString &language = QString()) { return TextCatalog::text("Multilingua.kDredge", language); }
// Ends in Menu, while kFromClipboard and the other From texts below do not. The difference is in
// the name alone, and each function returns a plain string that can be used in a menu or outside
// one.
inline QString kFromTextFileMenu(const QString &language = QString()) { return TextCatalog::text("Multilingua.kFromTextFileMenu", language); }
inline QString kFromClipboard(const QString &language = QString()) { return TextCatalog::text("Multilingua.kFromClipboard", language); }
// Stands in the middle of the From texts without being one of them. The file chooser has its own
// text of similar name, kFileChooser::kChooserAllFiles, so a change to the wording for all files
// involves two rows.
inline QString kAllFilesFilter(const QString &language = QString()) { return TextCatalog::text("Multilingua.kAllFilesFilter", language); }
inline QString kFromAppleMail(const QString &language = QString()) { return TextCatalog::text("Multilingua.kFromAppleMail", language); }
inline QString kFromEntourage(const QString &language = QString()) { return TextCatalog::text("Multilingua.kFromEntourage", language); }
inline QString kFromPowerMail(const QString &language = QString()) { return TextCatalog::text("Multilingua.kFromPowerMail", language); }
} // namespace Multilingua

namespace kAlerts {
// Names here begin with kAlert and no underscore, whereas those in kGenericAlerts begin with
// "kAlert_". The functions return the question alone: the matching buttons come from
// kStandardButtons, and the deletion or removal is done by the caller once the user has agreed.
inline QString kAlertDeleteSelectedAccount(const QString &language = QString()) { return TextCatalog::text("kAlerts.kAlertDeleteSelectedAccount", language); }
inline QString kAlertRemoveSelectedBounces(const QString &language = QString()) { return TextCatalog::text("kAlerts.kAlertRemoveSelectedBounces", language); }
inline QString kAlertRemoveSelectedRules(const QString &language = QString()) { return TextCatalog::text("kAlerts.kAlertRemoveSelectedRules", language); }
// Replacing the current rules has a question of its own beside the one for removing selected
// rules. The first concerns the whole set by its name and the second a selection, so the two
// should not be merged into one call.
inline QString kAlertReplaceCurrentRules(const QString &language = QString()) { return TextCatalog::text("kAlerts.kAlertReplaceCurrentRules", language); }
inline QString kAlertDeleteSelectedPresets(const QString &language = QString()) { return TextCatalog::text("kAlerts.kAlertDeleteSelectedPresets", language); }
inline QString kAlertUpdatePreset(const QString &language = QString()) { return TextCatalog::text("kAlerts.kAlertUpdatePreset", language); }
} // namespace kAlerts

namespace kErrors {
// The comment is declared ahead of the message it belongs to, kError_NoEntryMarked. In both this
// namespace and GenericErrors the names begin with "kError_", so with using-directives for the
// two, a name later added to both would become ambiguous at unqualified calls; the full name
// avoids that.
inline QString kError_NoEntryMarkedComment(const QString &language = QString()) { return TextCatalog::text("kErrors.kError_NoEntryMarkedComment", language); }
inline QString kError_NoEntryMarked(const QString &language = QString()) { return TextCatalog::text("kErrors.kError_NoEntryMarked", language); }
inline QString kError_BadCommandSyntaxError(const QString &language = QString()) { return TextCatalog::text("kErrors.kError_BadCommandSyntaxError", language); }
// There is no parameter for the command or for the server's answer. A caller that wants to show
// them combines them with this text itself, after the catalogue has returned it.
inline QString kError_CommandFailedCustom(const QString &language = QString()) { return TextCatalog::text("kErrors.kError_CommandFailedCustom", language); }
// Texts for a failed mailbox selection and a failed login are kept apart, so the session has to
// remember which step went wrong. The returned string should not be used later to find that out,
// since it changes with the language.
inline QString kError_MailboxSelectionFailed(const QString &language = QString()) { return TextCatalog::text("kErrors.kError_MailboxSelectionFailed", language); }
inline QString kError_AuthenticationFailed(const QString &language = QString()) { return TextCatalog::text("kErrors.kError_AuthenticationFailed", language); }
} // namespace kErrors

namespace kStatus {
// Status texts for the program's own work, without an underscore after kStatus, in contrast to
// GenericStatus. They are strings to show and not states: a test for what the program is doing has
// to look at its state and not at the status line.
inline QString kStatusSavingAddressList(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusSavingAddressList", language); }
inline QString kStatusSavingConnectionLog(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusSavingConnectionLog", language); }
inline QString kStatusSavingAccountInfo(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusSavingAccountInfo", language); }
inline QString kStatusOperationCancelled(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusOperationCancelled", language); }
// Extracting has three texts by source: this one for a file, and those for the clipboard and a
// drop further down. Loading bounces from a file is yet another, kStatusLoadingBouncesFromFile, so
// a file can belong to either of two operations and the caller has to name the right one.
inline QString kStatusExtractingBouncesFromFile(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusExtractingBouncesFromFile", language); }
// The clipboard, a drop and a folder each have a NotAnswered text in this namespace. GenericErrors
// and kFileChooser have their own texts for a folder that does not answer, so there are three rows
// to compare when that wording changes.
inline QString kStatusClipboardNotAnswered(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusClipboardNotAnswered", language); }
inline QString kStatusDropNotAnswered(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDropNotAnswered", language); }
inline QString kStatusTextCutToField(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusTextCutToField", language); }
inline QString kStatusFolderTooLarge(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusFolderTooLarge", language); }
inline QString kStatusFolderNotAnswered(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusFolderNotAnswered", language); }
inline QString kStatusExtractingBouncesFromClipboard(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusExtractingBouncesFromClipboard", language); }
inline QString kStatusExtractingBouncesFromDrop(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusExtractingBouncesFromDrop", language); }
inline QString kStatusLoadingBouncesFromFile(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusLoadingBouncesFromFile", language); }
// The period is not an argument. Since an account stores a row index, the caller first turns the
// row into its minutes, for example row 5 into "10", and then combines that number with the text.
// Showing the index itself would announce 5 minutes instead.
inline QString kStatusScheduledConnectionEvery(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusScheduledConnectionEvery", language); }
// The remaining time has to be supplied by the caller, and the text set again as it runs down.
// Nothing here starts or follows a timer.
inline QString kStatusNextConnectionIn(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusNextConnectionIn", language); }
// Connecting and disconnecting have separate texts for POP3 and IMAP, and none for APOP, although
// that is a server type in the settings. The code that shows them has to decide what an APOP
// account displays. kStatusDisconnectedFromServer below names no protocol.
inline QString kStatusDisconnectedFromPOP3Server(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDisconnectedFromPOP3Server", language); }
inline QString kStatusDisconnectedFromIMAPServer(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDisconnectedFromIMAPServer", language); }
// Removing messages has texts for IMAP, this one and kStatusDeletingMessageFromIMAPServer, but no
// counterpart for POP3 in this namespace. Shared code for both protocols cannot assume that each
// IMAP text has a POP3 twin.
inline QString kStatusMessagesRemovedFromIMAPServer(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusMessagesRemovedFromIMAPServer", language); }
// By its name the text concerns a position and a total, yet the function accepts neither. The
// caller supplies both and must keep their order right, including in languages whose wording puts
// the total first.
inline QString kStatusGettingMessageNumFromTotal(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusGettingMessageNumFromTotal", language); }
inline QString kStatusNoNewMessagesAvailableOnServer(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusNoNewMessagesAvailableOnServer", language); }
inline QString kStatusConnectedToPOP3Server(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusConnectedToPOP3Server", language); }
inline QString kStatusConnectedToIMAPServer(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusConnectedToIMAPServer", language); }
inline QString kStatusDeletingMessageFromIMAPServer(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDeletingMessageFromIMAPServer", language); }
// Goes by name with kErrors::kError_MailboxSelectionFailed, as kStatusAuthenticatingWithServer
// goes with kErrors::kError_AuthenticationFailed. The status and the failure come from different
// namespaces, and nothing here moves from one to the other.
inline QString kStatusSelectingIMAPMailbox(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusSelectingIMAPMailbox", language); }
inline QString kStatusAuthenticatingWithServer(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusAuthenticatingWithServer", language); }
inline QString kStatusApplyingRulesCustom(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusApplyingRulesCustom", language); }
// Separate from kStatusBounceFound and from kStatusNoNewMessagesAvailableOnServer. A message
// without a bounce and a server without new messages are different outcomes, so keep the branches
// that choose among them apart.
inline QString kStatusNoBounceFound(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusNoBounceFound", language); }
inline QString kStatusExtractingBounceAddress(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusExtractingBounceAddress", language); }
inline QString kStatusDisconnectedFromServer(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDisconnectedFromServer", language); }
// The finished state is declared before the one for the work in progress,
// kStatusUpdatingServerStatus. The names share nearly all their words; take care that the text set
// at the start of the update is the second one.
inline QString kStatusServerStatusUpdated(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusServerStatusUpdated", language); }
inline QString kStatusUpdatingServerStatus(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusUpdatingServerStatus", language); }
inline QString kStatusGettingAvailableMessagesList(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusGettingAvailableMessagesList", language); }
inline QString kStatusBounceFound(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusBounceFound", language); }
// Two texts mention a budget: this one for messages and kStatusDredgeCutByBudget further down. The
// limit itself is not known here, nor is the amount used, so both say what happened without
// figures unless the caller adds them.
inline QString kStatusMessageBudgetSpent(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusMessageBudgetSpent", language); }
inline QString kStatusRecordNamesOneRecipient(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusRecordNamesOneRecipient", language); }
// Singular and plural are two functions whose names differ by one letter. For 1 skipped file the
// name points to this one and for 2 or more to the next. The choice and the count belong to the
// caller, and the two names after those give reasons for skipping.
inline QString kStatusDredgeSkippedFile(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDredgeSkippedFile", language); }
inline QString kStatusDredgeSkippedFiles(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDredgeSkippedFiles", language); }
inline QString kStatusDredgeSkippedNotAFile(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDredgeSkippedNotAFile", language); }
inline QString kStatusDredgeSkippedUnreadable(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDredgeSkippedUnreadable", language); }
// Reading in part is distinct from skipping: the names separate a file that gave some of its
// content from one that was left out. A caller that reports both should count them apart.
inline QString kStatusDredgeReadInPart(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDredgeReadInPart", language); }
inline QString kStatusSortingList(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusSortingList", language); }
inline QString kStatusPrinting(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusPrinting", language); }
inline QString kStatusDredgeCutByBudget(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusDredgeCutByBudget", language); }
// The failure to write the log and the dropping of older lines have separate texts.
// kStatusSavingConnectionLog near the top of the namespace is the one for the saving itself, and
// none of them names the file.
inline QString kStatusConnectionLogNotWritten(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusConnectionLogNotWritten", language); }
inline QString kStatusOlderLogLinesDropped(const QString &language = QString()) { return TextCatalog::text("kStatus.kStatusOlderLogLinesDropped", language); }
} // namespace kStatus

namespace kFileChooser {
// The Chooser prefix is repeated in each name of this namespace and therefore in each key. Open
// and save have separate titles, so the caller picks by the purpose of the dialog.
inline QString kChooserOpenTitle(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserOpenTitle", language); }
inline QString kChooserSaveTitle(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserSaveTitle", language); }
// The open button has a text here, but there is no chooser text of its own for a save or a cancel
// button; kStandardButtons has functions for both. A dialog that takes buttons from the two
// namespaces should pass the same language to each.
inline QString kChooserOpenBtn(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserOpenBtn", language); }
inline QString kChooserLookIn(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserLookIn", language); }
inline QString kChooserFileName(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserFileName", language); }
inline QString kChooserFileTypes(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserFileTypes", language); }
inline QString kChooserAllFiles(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserAllFiles", language); }
// A text for an option, not the option's value. Whether hidden files are listed is kept by the
// dialog and must not be read back from the wording.
inline QString kChooserShowHidden(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserShowHidden", language); }
inline QString kChooserHome(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserHome", language); }
inline QString kChooserDocuments(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserDocuments", language); }
// Back, forward and up are three texts for moving about. As they may be used where there is little
// space, compare the length of a new translation with the place it is shown in; the accessor
// neither shortens nor wraps.
inline QString kChooserBack(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserBack", language); }
inline QString kChooserForward(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserForward", language); }
inline QString kChooserUp(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserUp", language); }
// Three functions concern a new folder: this one, one that adds Name and one that adds Failed. The
// shortest name is the beginning of the other two, so a search for it finds all three.
inline QString kChooserNewFolder(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserNewFolder", language); }
inline QString kChooserNewFolderName(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserNewFolderName", language); }
inline QString kChooserNewFolderFailed(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserNewFolderFailed", language); }
// The column texts give headings for name, size and date. They should not serve as column
// identifiers, since a sort order saved by heading would be lost with a change of language; a
// column number does not have that problem.
inline QString kChooserNameColumn(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserNameColumn", language); }
inline QString kChooserSizeColumn(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserSizeColumn", language); }
inline QString kChooserDateColumn(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserDateColumn", language); }
// Listing, sorting, not listed and not answered are separate texts for what can become of a
// folder, so the dialog has to know which of these applies before it calls. kChooserNotAnswered, a
// little further down, has no Folder in its name and is a different key.
inline QString kChooserFolderNotAnswered(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserFolderNotAnswered", language); }
inline QString kChooserFolderListing(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserFolderListing", language); }
inline QString kChooserFolderSorting(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserFolderSorting", language); }
inline QString kChooserFolderNotListed(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserFolderNotListed", language); }
inline QString kChooserNotAnswered(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserNotAnswered", language); }
inline QString kChooserNotFound(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserNotFound", language); }
// Returns the text about replacing and no answer. The caller asks the user and acts on the reply,
// and any file name shown with it is added by the caller too.
inline QString kChooserReplace(const QString &language = QString()) { return TextCatalog::text("kFileChooser.kChooserReplace", language); }
} // namespace kFileChooser

namespace kErrors_ESMTP_Short {
// Texts chosen by a three-digit number in the function name, from 400 to 477 and then from 500 to
// 577. The number is part of the name and cannot be passed as an argument, so code that has a
// number at run time must map it to a function or form the key
// "kErrors_ESMTP_Short.kError_ESMTP_Short_" followed by the digits. Either way it has to expect
// numbers that have no row.
inline QString kError_ESMTP_Short_400(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_400", language); }
inline QString kError_ESMTP_Short_410(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_410", language); }
inline QString kError_ESMTP_Short_411(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_411", language); }
inline QString kError_ESMTP_Short_412(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_412", language); }
inline QString kError_ESMTP_Short_413(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_413", language); }
inline QString kError_ESMTP_Short_414(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_414", language); }
inline QString kError_ESMTP_Short_415(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_415", language); }
inline QString kError_ESMTP_Short_416(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_416", language); }
inline QString kError_ESMTP_Short_417(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_417", language); }
inline QString kError_ESMTP_Short_418(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_418", language); }
// The numbers are not continuous: 418 is followed by 420, and 424 by 430. A loop from the first to
// the last would ask for keys such as 419 that have no function here, so go by the list and not by
// a range.
inline QString kError_ESMTP_Short_420(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_420", language); }
inline QString kError_ESMTP_Short_421(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_421", language); }
inline QString kError_ESMTP_Short_422(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_422", language); }
inline QString kError_ESMTP_Short_423(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_423", language); }
inline QString kError_ESMTP_Short_424(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_424", language); }
inline QString kError_ESMTP_Short_430(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_430", language); }
inline QString kError_ESMTP_Short_431(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_431", language); }
inline QString kError_ESMTP_Short_432(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_432", language); }
inline QString kError_ESMTP_Short_433(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_433", language); }
inline QString kError_ESMTP_Short_434(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_434", language); }
// The previous number is 434, and there is no 435, although the other half of the list has 535.
// This is the one place where the two halves differ: a 5 at the front cannot always be exchanged
// for a 4 to find a partner.
inline QString kError_ESMTP_Short_440(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_440", language); }
inline QString kError_ESMTP_Short_441(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_441", language); }
inline QString kError_ESMTP_Short_442(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_442", language); }
inline QString kError_ESMTP_Short_443(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_443", language); }
inline QString kError_ESMTP_Short_444(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_444", language); }
inline QString kError_ESMTP_Short_445(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_445", language); }
inline QString kError_ESMTP_Short_446(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_446", language); }
inline QString kError_ESMTP_Short_447(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_447", language); }
// In both halves the last digit runs from 0 without a gap up to a limit that depends on the middle
// digit: here 450 to 455, but 440 to 447 just before. A check of a number therefore has to look at
// the last two digits together.
inline QString kError_ESMTP_Short_450(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_450", language); }
inline QString kError_ESMTP_Short_451(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_451", language); }
inline QString kError_ESMTP_Short_452(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_452", language); }
inline QString kError_ESMTP_Short_453(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_453", language); }
inline QString kError_ESMTP_Short_454(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_454", language); }
inline QString kError_ESMTP_Short_455(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_455", language); }
inline QString kError_ESMTP_Short_460(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_460", language); }
inline QString kError_ESMTP_Short_461(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_461", language); }
inline QString kError_ESMTP_Short_462(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_462", language); }
inline QString kError_ESMTP_Short_463(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_463", language); }
inline QString kError_ESMTP_Short_464(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_464", language); }
inline QString kError_ESMTP_Short_465(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_465", language); }
inline QString kError_ESMTP_Short_470(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_470", language); }
inline QString kError_ESMTP_Short_471(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_471", language); }
inline QString kError_ESMTP_Short_472(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_472", language); }
inline QString kError_ESMTP_Short_473(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_473", language); }
inline QString kError_ESMTP_Short_474(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_474", language); }
inline QString kError_ESMTP_Short_475(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_475", language); }
inline QString kError_ESMTP_Short_476(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_476", language); }
inline QString kError_ESMTP_Short_477(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_477", language); }
// The second half starts here, with the leading digit 5. Its 49 functions repeat the last two
// digits of the 48 above, with 535 in addition. The texts are looked up separately, so wording
// changed for 411 does not change 511.
inline QString kError_ESMTP_Short_500(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_500", language); }
inline QString kError_ESMTP_Short_510(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_510", language); }
inline QString kError_ESMTP_Short_511(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_511", language); }
inline QString kError_ESMTP_Short_512(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_512", language); }
inline QString kError_ESMTP_Short_513(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_513", language); }
inline QString kError_ESMTP_Short_514(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_514", language); }
inline QString kError_ESMTP_Short_515(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_515", language); }
inline QString kError_ESMTP_Short_516(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_516", language); }
inline QString kError_ESMTP_Short_517(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_517", language); }
inline QString kError_ESMTP_Short_518(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_518", language); }
inline QString kError_ESMTP_Short_520(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_520", language); }
inline QString kError_ESMTP_Short_521(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_521", language); }
inline QString kError_ESMTP_Short_522(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_522", language); }
inline QString kError_ESMTP_Short_523(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_523", language); }
inline QString kError_ESMTP_Short_524(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_524", language); }
inline QString kError_ESMTP_Short_530(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_530", language); }
inline QString kError_ESMTP_Short_531(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_531", language); }
inline QString kError_ESMTP_Short_532(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_532", language); }
inline QString kError_ESMTP_Short_533(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_533", language); }
inline QString kError_ESMTP_Short_534(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_534", language); }
// The number without a counterpart in the first half. Code that treats the two halves as mirror
// images, for example by falling back from a 5 to a 4, finds no function for 435.
inline QString kError_ESMTP_Short_535(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_535", language); }
inline QString kError_ESMTP_Short_540(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_540", language); }
inline QString kError_ESMTP_Short_541(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_541", language); }
inline QString kError_ESMTP_Short_542(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_542", language); }
inline QString kError_ESMTP_Short_543(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_543", language); }
inline QString kError_ESMTP_Short_544(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_544", language); }
inline QString kError_ESMTP_Short_545(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_545", language); }
inline QString kError_ESMTP_Short_546(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_546", language); }
inline QString kError_ESMTP_Short_547(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_547", language); }
// The Short in the namespace is repeated in the name, so the key holds it twice, as in
// "kErrors_ESMTP_Short.kError_ESMTP_Short_550". Code that forms the key from a number needs both,
// in this spelling and with the underscores.
inline QString kError_ESMTP_Short_550(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_550", language); }
inline QString kError_ESMTP_Short_551(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_551", language); }
inline QString kError_ESMTP_Short_552(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_552", language); }
inline QString kError_ESMTP_Short_553(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_553", language); }
inline QString kError_ESMTP_Short_554(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_554", language); }
inline QString kError_ESMTP_Short_555(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_555", language); }
inline QString kError_ESMTP_Short_560(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_560", language); }
inline QString kError_ESMTP_Short_561(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_561", language); }
inline QString kError_ESMTP_Short_562(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_562", language); }
inline QString kError_ESMTP_Short_563(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_563", language); }
inline QString kError_ESMTP_Short_564(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_564", language); }
inline QString kError_ESMTP_Short_565(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_565", language); }
inline QString kError_ESMTP_Short_570(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_570", language); }
inline QString kError_ESMTP_Short_571(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_571", language); }
inline QString kError_ESMTP_Short_572(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_572", language); }
inline QString kError_ESMTP_Short_573(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_573", language); }
inline QString kError_ESMTP_Short_574(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_574", language); }
inline QString kError_ESMTP_Short_575(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_575", language); }
inline QString kError_ESMTP_Short_576(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_576", language); }
// The highest number of the list. The first half also stops at 77, so numbers such as 478 or 578
// have no function and need a text from elsewhere.
inline QString kError_ESMTP_Short_577(const QString &language = QString()) { return TextCatalog::text("kErrors_ESMTP_Short.kError_ESMTP_Short_577", language); }
} // namespace kErrors_ESMTP_Short

namespace kLaunch {
// Messages by name for the start of the program, with an underscore after kLaunch. This one has no
// explanation beside it, while several of the following do; a routine that shows a message and an
// explanation has to allow for the second being absent.
inline QString kLaunch_Waiting(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_Waiting", language); }
inline QString kLaunch_NotTaken(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_NotTaken", language); }
inline QString kLaunch_NotTakenExplanation(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_NotTakenExplanation", language); }
// kLaunch_TooMany and kLaunch_TooManyOne are two wordings with one explanation,
// kLaunch_TooManyExplanation. There is no explanation named after the second, so both cases have
// to use the shared one. The number concerned is not an argument, and the caller picks the wording
// from its count.
inline QString kLaunch_TooMany(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_TooMany", language); }
inline QString kLaunch_TooManyOne(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_TooManyOne", language); }
inline QString kLaunch_TooManyExplanation(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_TooManyExplanation", language); }
// Unusable and NotAnswering, each with its own explanation, are separate cases. Keep the message
// and the explanation from the same case together, since any combination of the four functions
// compiles.
inline QString kLaunch_Unusable(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_Unusable", language); }
inline QString kLaunch_UnusableExplanation(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_UnusableExplanation", language); }
inline QString kLaunch_NotAnswering(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_NotAnswering", language); }
inline QString kLaunch_NotAnsweringExplanation(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_NotAnsweringExplanation", language); }
// Four texts begin with kLaunch_OtherUsers, and the endings Home, Inside and Link set three of
// them apart. None ends in Explanation, unlike the other groups here, so a search for that ending
// misses this group.
inline QString kLaunch_OtherUsers(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_OtherUsers", language); }
inline QString kLaunch_OtherUsersHome(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_OtherUsersHome", language); }
inline QString kLaunch_OtherUsersInside(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_OtherUsersInside", language); }
inline QString kLaunch_OtherUsersLink(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_OtherUsersLink", language); }
// The text for a missing home stands apart from kLaunch_OtherUsersHome above, though both names
// contain Home. Its own explanation follows directly.
inline QString kLaunch_NoHome(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_NoHome", language); }
inline QString kLaunch_NoHomeExplanation(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_NoHomeExplanation", language); }
// Concerns preferences that cannot be read, by its name, and comes with an explanation as a second
// key. Neither function takes a path or a cause, so details of the failure have to be added by the
// caller.
inline QString kLaunch_PrefsUnreadable(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_PrefsUnreadable", language); }
inline QString kLaunch_PrefsUnreadableExplanation(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_PrefsUnreadableExplanation", language); }
// The last pair of the list. As with the pairs before it, a new message with an explanation needs
// two functions here and two catalogue rows, with the namespace and the function name written the
// same way in the literal.
inline QString kLaunch_KeptLinesAside(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_KeptLinesAside", language); }
inline QString kLaunch_KeptLinesAsideExplanation(const QString &language = QString()) { return TextCatalog::text("kLaunch.kLaunch_KeptLinesAsideExplanation", language); }
} // namespace kLaunch
