#pragma once

#include <QString>

// How a failure reaches the user: which flow it takes, the server's wording of its message and
// the text the message window puts on the clipboard.
namespace module::errors {

// A failed online accounting posting says so with "CTB_ONLINE", in capitals, anywhere in the
// message; nothing else of a database error is ever parsed.
bool isOnlineAccountingFailure(const QString &message);

// Line breaks of any kind (CR LF, CR, LF) as CR LF, the way the message window keeps its text.
QString toCrLf(const QString &text);

// The server's wording of a failure's message (korva.pkg_erro_mensagem_erro), line breaks as
// CR LF; empty when the server answers null. Database errors pass on to the caller.
QString mensagemErro(const QString &message);

// The clipboard text of "Copiar informações técnicas": five lines, each ended by CR LF, and every
// line break inside the two messages a CR LF too.
QString informacoesTecnicas(const QString &mensagemExibida, const QString &mensagemTecnica);

} // namespace module::errors
