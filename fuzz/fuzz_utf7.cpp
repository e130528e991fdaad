// UTF-7 runs, through the program's own decoder and through the charset layer.
#include "FuzzSupport.h"

#include "mailtext/TextEncoding.h"
#include "mailtext/moToolbox_Internet.h"

QUORVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    moToolbox::Internal_DecodeUTF7(QString::fromLatin1(bytes));
    static const TextEncoding utf7 = TextEncoding::fromInternetName(QStringLiteral("UTF-7"));
    utf7.decode(bytes);
    return 0;
}
