// Connection settings text (libpq keywords), as it comes from the environment or a settings file.
#include "fuzz/fuzzinput.h"
#include "platform/db/connection.h"
#include "platform/db/databaseerror.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input in(data, size);
    const QString text = in.text();
    try {
        const QMap<QString, QString> info = platform::db::parseConnInfo(text);
        for (auto it = info.begin(); it != info.end(); ++it) {
            if (it.key().isEmpty() || it.key().contains(u'='))
                fuzz::broken("bad keyword", it.key());
            for (const QChar c : it.key())
                if (c.isSpace())
                    fuzz::broken("blank in a keyword", it.key());
        }
    } catch (const platform::db::DatabaseError &) {
        // Malformed text is refused with a message: that is the expected way out.
    }
    return 0;
}
