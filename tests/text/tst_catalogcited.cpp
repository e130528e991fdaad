/*
 * Checks that texts the program looks up by key are in the catalogue and are not empty. The keys
 * stand in one constant array; the data function turns each entry into a test row, and QtTest then
 * runs the check once for each row, so the row's key is all that passes between the two. The keys
 * are plain strings that the compiler cannot hold against the catalogue, so one dropped or
 * respelled there shows up here as a failed row. No row depends on another, so the keys may stand
 * in any order.
 */
#include "text/TextCatalog.h"

#include <QTest>

namespace {

// Every text constant that the program's windows, alerts and logs name by key.
const char *const kNamedTexts[] = {
    "Dates.kDate", "Dates.kDate_Minutes", "Dates.kDate_Today", "Dates.kDate_Yesterday",
    "GenericErrors.kError_CantSaveFile", "GenericErrors.kError_DirectoryHasWrongPrivileges",
    "GenericErrors.kError_EncodingNotAvailable", "GenericErrors.kError_FileDoesNotExist",
    "GenericErrors.kError_FileInUse", "GenericErrors.kError_FileNotFoundGeneric",
    "GenericErrors.kError_FilenameInvalid", "GenericErrors.kError_NotEnoughMemory",
    "GenericErrors.kError_UnableToPostReview", "GenericErrors.kError_UnableToSendTicket",
    "GenericErrors.kError_LoadingFailed", "GenericErrors.kError_Unexpected",
    "GenericErrors.kError_Unexpected_Relaunch", "GenericErrors.kGenericError_CreatingFileShort",
    "GenericErrors.kGenericError_FileNotFoundUndefined",
    "GenericErrors.kError_NothingPrinted", "GenericErrors.kError_PagesAfterLastPage",
    "GenericErrors.kError_IPv6NeedsBrackets", "GenericErrors.kError_PortOutOfRange",
    "GenericLabels.kFindLabel", "GenericLabels.kTextEncodingLabel",
    "GenericMenus.kCancelMenu", "GenericMenus.kClearRecentMenu", "GenericMenus.kConnectMenu",
    "GenericMenus.kConnectionMenu", "GenericMenus.kEditPasteSpecial", "GenericMenus.kGenericDeleteAsMenu",
    "GenericMenus.kGenericRenameAsMenu", "GenericMenus.kNoneItem",
    "GenericStatus.kStatus_Idle", "GenericStatus.kStatus_Initializing", "GenericStatus.kStatus_LoadingCustom",
    "GenericStatus.kStatus_UpdatingPreferences",
    "GenericStrings.kAll", "GenericStrings.kAnonymousScoring", "GenericStrings.kAutomatic",
    "GenericStrings.kBytes", "GenericStrings.kCaution", "GenericStrings.kCharactersRemaining",
    "GenericStrings.kDelColon", "GenericStrings.kDelComma", "GenericStrings.kDelSemicolon",
    "GenericStrings.kDelTab", "GenericStrings.kEmailAddress", "GenericStrings.kError",
    "GenericStrings.kHostLabel", "GenericStrings.kIncludeColumnHeaders", "GenericStrings.kLicenseAgreement",
    "GenericStrings.kNoReviews", "GenericStrings.kOneReview", "GenericStrings.kPage",
    "GenericStrings.kPasswordLabel", "GenericStrings.kPrefPanel_General", "GenericStrings.kProgress",
    "GenericStrings.kRecentQuestions", "GenericStrings.kReviews", "GenericStrings.kStartup",
    "GenericStrings.kThankYou", "GenericStrings.kUntitled", "GenericStrings.kWarning",
    "GenericStrings.kWriteReview", "GenericStrings.kYourName",
    "Multilingua.kAccount", "Multilingua.kAccountIDLabel", "Multilingua.kAccountLabel",
    "Multilingua.kBounceList", "Multilingua.kBounceReason", "Multilingua.kBounceReasonOther",
    "Multilingua.kBounceReasonUndefined", "Multilingua.kBounceType", "Multilingua.kBounce_Hard",
    "Multilingua.kBounce_Soft", "Multilingua.kBounces", "Multilingua.kBouncesPerConnection",
    "Multilingua.kBounces_Hard_Permanent", "Multilingua.kBounces_Soft_Temporary",
    "Multilingua.kCheckMailboxEvery", "Multilingua.kCondition", "Multilingua.kConnection",
    "Multilingua.kCount", "Multilingua.kDaysAgo", "Multilingua.kDefaultSettings", "Multilingua.kDredge",
    "Multilingua.kEmailExclusionListLabel", "Multilingua.kEntriesCustom", "Multilingua.kEntrySingle",
    "Multilingua.kExportAsText", "Multilingua.kFieldDelimiterLabel", "Multilingua.kFields",
    "Multilingua.kFromAppleMail", "Multilingua.kFromClipboard", "Multilingua.kFromEntourage",
    "Multilingua.kFromPowerMail", "Multilingua.kFromTextFileMenu", "Multilingua.kHardBounces",
    "Multilingua.kHeaderName", "Multilingua.kHeaders", "Multilingua.kListEmpty", "Multilingua.kLog",
    "Multilingua.kLogToFile", "Multilingua.kMailboxLabelAbr", "Multilingua.kMarkAddressesWithMoreThan",
    "Multilingua.kMessage", "Multilingua.kNameLabel", "Multilingua.kNone", "Multilingua.kPrefs",
    "Multilingua.kPresetsLabel", "Multilingua.kProcessThis", "Multilingua.kProcessing",
    "Multilingua.kRecipient", "Multilingua.kRemoteLists", "Multilingua.kRemoveBouncesFromServer",
    "Multilingua.kRemoveEntriesFromList", "Multilingua.kRepeating", "Multilingua.kRequired",
    "Multilingua.kResult", "Multilingua.kResults", "Multilingua.kRules", "Multilingua.kSaveNewAccountAs",
    "Multilingua.kSecurityLabel", "Multilingua.kSender", "Multilingua.kSkipAllRules",
    "Multilingua.kSkipMessagesGreaterThan", "Multilingua.kSoftBounces", "Multilingua.kSubject",
    "Multilingua.kType", "Multilingua.kTypeLabel", "Multilingua.kUndefinedPermanentError",
    "Multilingua.kUnsubscribeCommand", "Multilingua.kValue",
    "StandardMenus.kAppleAboutMenu", "StandardMenus.kEditClearMenu", "StandardMenus.kEditCopyMenu",
    "StandardMenus.kEditCutMenu", "StandardMenus.kEditFindAgainMenu", "StandardMenus.kEditFindSubMenu",
    "StandardMenus.kEditGoToMenu", "StandardMenus.kEditMenu", "StandardMenus.kEditPasteMenu",
    "StandardMenus.kEditPreferencesMenu", "StandardMenus.kEditSelectAllMenu", "StandardMenus.kEditUndoMenu",
    "StandardMenus.kFileCloseMenu", "StandardMenus.kFileMenu", "StandardMenus.kFileNewMenu",
    "StandardMenus.kFileOpenMenu", "StandardMenus.kFileOpenRecentMenu", "StandardMenus.kFilePageSetupMenu",
    "StandardMenus.kFilePrintMenu", "StandardMenus.kFileQuitMenu", "StandardMenus.kFileSaveMenu",
    "StandardMenus.kFileSaveasMenu", "StandardMenus.kHelpAppHelpMenu", "StandardMenus.kHelpHomePageMenu",
    "StandardMenus.kHelpMenu", "StandardMenus.kHelpSupportMenu", "StandardMenus.kWindowMenu",
    "Version.kAppCopyright", "Version.kAppDocTypeDisplayName", "Version.kLanguageCode",
    "kAlerts.kAlertDeleteSelectedAccount", "kAlerts.kAlertDeleteSelectedPresets",
    "kAlerts.kAlertRemoveSelectedBounces", "kAlerts.kAlertRemoveSelectedRules",
    "kAlerts.kAlertReplaceCurrentRules", "kAlerts.kAlertUpdatePreset",
    "kCheckForUpdates.kCheckForUpdatesMenu", "kCheckForUpdates.kCheckNowBtn",
    "kCheckForUpdates.kCheckforUpdatesatLaunch", "kCheckForUpdates.kCheckforUpdatesatLaunchComment",
    "kCheckForUpdates.kCheckforUpdatesatLaunchMessage", "kCheckForUpdates.kCheckingForUpdates",
    "kCheckForUpdates.kDownloadSuccessful", "kCheckForUpdates.kDownloadSuccessfulComment",
    "kCheckForUpdates.kErrorContactingServer", "kCheckForUpdates.kErrorCorruptData",
    "kCheckForUpdates.kFreeUpgradeAvailable", "kCheckForUpdates.kSoftwareUpdate",
    "kCheckForUpdates.kStatusDownloadingNewVersion", "kCheckForUpdates.kUpdateTitle",
    "kCheckForUpdates.kVersionUpToDate", "kCheckForUpdates.kVersionUpToDateCommentShort",
    "kErrors.kError_AuthenticationFailed", "kErrors.kError_BadCommandSyntaxError",
    "kErrors.kError_CommandFailedCustom", "kErrors.kError_MailboxSelectionFailed",
    "kErrors.kError_NoEntryMarked", "kErrors.kError_NoEntryMarkedComment",
    "kErrors_ESMTP_Short.kError_ESMTP_Short_411", "kErrors_ESMTP_Short.kError_ESMTP_Short_511",
    "kGenericAlerts.kAlert_ResetPreferencesToFactoryDefault",
    "kGenericAlerts.kAlert_ResetPreferencesToFactoryDefaultComment",
    "kGenericAlerts.kAlert_SaveChangesBeforeClosing",
    "kGenericAlerts.kAlert_SaveChangesBeforeClosing_Explanation",
    "kHelp.kHelpRemove",
    "kMenus.kRemoveCurrentPreset", "kMenus.kSaveCurrentPresetAs",
    "kStandardButtons.kActivateBtn", "kStandardButtons.kCancelBtn", "kStandardButtons.kCheckAllBtn",
    "kStandardButtons.kClearBtn", "kStandardButtons.kCloseBtn", "kStandardButtons.kConnectBtn",
    "kStandardButtons.kCreateBtn", "kStandardButtons.kDeactivateBtn", "kStandardButtons.kDoNotSaveBtn",
    "kStandardButtons.kDownloadBtn", "kStandardButtons.kExportBtn", "kStandardButtons.kFactorySettingsBtn",
    "kStandardButtons.kFindBtn", "kStandardButtons.kHelpBtn", "kStandardButtons.kNoBtn",
    "kStandardButtons.kNotYetBtn", "kStandardButtons.kOkBtn", "kStandardButtons.kPreferencesBtn",
    "kStandardButtons.kPrintBtn", "kStandardButtons.kRenameBtn", "kStandardButtons.kResetBtn",
    "kStandardButtons.kRestoreDefaultsBtn", "kStandardButtons.kRestoreFactorySettingsBtn",
    "kStandardButtons.kSaveAsBtn", "kStandardButtons.kSaveBtn", "kStandardButtons.kSelectBtn",
    "kStandardButtons.kSendBtn", "kStandardButtons.kStartBtn", "kStandardButtons.kStopBtn",
    "kStandardButtons.kSubmitReviewBtn", "kStandardButtons.kUpdateBtn", "kStandardButtons.kWhatsNewBtn",
    "kStandardButtons.kYesBtn",
    "kStatus.kStatusApplyingRulesCustom", "kStatus.kStatusAuthenticatingWithServer",
    "kStatus.kStatusBounceFound", "kStatus.kStatusConnectedToIMAPServer",
    "kStatus.kStatusConnectedToPOP3Server", "kStatus.kStatusDeletingMessageFromIMAPServer",
    "kStatus.kStatusDisconnectedFromIMAPServer", "kStatus.kStatusDisconnectedFromPOP3Server",
    "kStatus.kStatusDisconnectedFromServer", "kStatus.kStatusExtractingBounceAddress",
    "kStatus.kStatusExtractingBouncesFromFile", "kStatus.kStatusGettingAvailableMessagesList",
    "kStatus.kStatusGettingMessageNumFromTotal", "kStatus.kStatusLoadingBouncesFromFile",
    "kStatus.kStatusMessagesRemovedFromIMAPServer", "kStatus.kStatusNextConnectionIn",
    "kStatus.kStatusNoBounceFound", "kStatus.kStatusNoNewMessagesAvailableOnServer",
    "kStatus.kStatusOperationCancelled", "kStatus.kStatusSavingAccountInfo",
    "kStatus.kStatusSavingAddressList", "kStatus.kStatusSavingConnectionLog",
    "kStatus.kStatusScheduledConnectionEvery", "kStatus.kStatusSelectingIMAPMailbox",
    "kStatus.kStatusServerStatusUpdated", "kStatus.kStatusUpdatingServerStatus",
    "kisnotequalto.kcontains", "kisnotequalto.kendswith", "kisnotequalto.kisequalto",
    "kisnotequalto.kstartswith",
};

} // namespace

// QtTest finds its test functions through the meta-object, as private slots, and pairs a check
// with its data by name: namedTextExists_data() feeds namedTextExists(). The two must be renamed
// together, or the check would run without rows and its fetch would fail. The class has no fields,
// so one row leaves nothing in the object for the next.
class TstCatalogCited : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before the first row is checked. The keys are looped over here and not inside the
    // check because a failed QVERIFY returns from its function: in a single loop the first missing
    // key would hide those after it, while as rows each key passes or fails by itself.
    void namedTextExists_data()
    {
        // The column must be there before a row is added. Its name and type are what QFETCH asks
        // for below; a different type there is not converted but stops the test.
        QTest::addColumn<QString>("key");
        // The key serves twice: as the row's tag, so that a failure is reported as
        // namedTextExists(Dates.kDate), and as the value fetched. The keys are plain ASCII, so
        // fromLatin1 changes no character. The array takes its size from its initializer, so a key
        // added there gets its row with no change here.
        for (const char *key : kNamedTexts)
            QTest::newRow(key) << QString::fromLatin1(key);
    }
    // Goes from a known key to its text, while totals() in tst_textcatalog.cpp starts from the
    // keys the catalogue has and so cannot name one that is gone. The counts there can miss a
    // respelling too: were Dates.kDate to become Dates.kDay, the module would still count 4 texts,
    // but the row for the old key would fail here.
    void namedTextExists()
    {
        // Declares a local QString and fills it from the current row's column of the same name, so
        // the variable and the column are renamed together.
        QFETCH(QString, key);
        // Asked first so that the report tells a missing key from an empty text. QVERIFY leaves
        // the function when it fails, so the next line is not reached for an unknown key, and the
        // result does not hang on what text() gives back for one.
        QVERIFY(TextCatalog::contains(key));
        // A key may be present and still have nothing to show. Only emptiness is tested, so a text
        // can be reworded without touching this test; exact wording is compared for a few texts in
        // exactTexts() of tst_textcatalog.cpp.
        QVERIFY(!TextCatalog::text(key).isEmpty());
    }
};

// Makes a QCoreApplication and no GUI application, so the test needs no display. The .moc file
// included after it holds the meta-object code of the class, which has to follow the class
// definition because that stands in this .cpp and not in a header.
QTEST_GUILESS_MAIN(TstCatalogCited)
#include "tst_catalogcited.moc"
