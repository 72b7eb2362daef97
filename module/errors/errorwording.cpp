#include "module/errors/errorwording.h"

#include "platform/db/query.h"

#include <QStringList>

namespace module::errors {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

bool isOnlineAccountingFailure(const QString &message)
{
    return message.contains(QStringLiteral("CTB_ONLINE"), Qt::CaseSensitive);
}

QString toCrLf(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out += kCrLf;
        } else if (c == u'\n') {
            out += kCrLf;
        } else {
            out += c;
        }
    }
    return out;
}

QString mensagemErro(const QString &message)
{
    platform::db::Query query;
    query.setSql(QStringLiteral("select korva.pkg_erro_mensagem_erro(:1) mensagem from dual"));
    // Bound as text whatever it holds: the message is never part of the statement.
    query.bind(QStringLiteral("1"), QVariant(message.isNull() ? QStringLiteral("") : message));
    query.open();
    return toCrLf(query.field(QStringLiteral("mensagem")).asText());
}

QString informacoesTecnicas(const QString &mensagemExibida, const QString &mensagemTecnica)
{
    // A server message may break its lines with a bare LF; whoever pastes the text gets one kind
    // of line break throughout.
    const QStringList lines{
        QStringLiteral("****** Mensagem Exibida ******"),
        toCrLf(mensagemExibida),
        QString(),
        QStringLiteral("****** Mensagem Técnica ******"),
        toCrLf(mensagemTecnica),
    };
    QString text;
    for (const QString &line : lines)
        text += line + kCrLf;
    return text;
}

} // namespace module::errors
