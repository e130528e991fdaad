// The maker's server's replies: version checks, redirection pages, the knowledge base and ratings.
#include "FuzzSupport.h"

#include "web/KnowledgeBase.h"
#include "web/RatingSummary.h"
#include "web/UpdateReplies.h"

// Gives the same input to each reply reader, as raw bytes or as UTF-8 text. No result is checked:
// the calls only have to return.
QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString text = QString::fromUtf8(bytes);
    UpdateReplies::isErrorReply(200, bytes);
    UpdateReplies::isNewerVersion(text, 4, 0, 1);
    // Whatever link the body yields is the input of the next two calls.
    const QString link = UpdateReplies::linkFromRedirectBody(text);
    UpdateReplies::fileNameFromLink(link);
    UpdateReplies::isSecureDownloadURL(link);
    KnowledgeBase::parseList(text);
    KnowledgeBase::articleHtml(bytes);
    RatingSummary::fromReply(text);
    return 0;
}
