/*
 * Puts one-row questions to the database session (company name, logo, login user, current company,
 * server time) and keeps lists of values as rows of korva.clausula_in. No state is held here
 * between calls: what the staging functions share is that table, where the number Chave ties the
 * rows of one list together. InsertClausulaIn picks the target column from the value's type and
 * sends the value as text from variantToText, while stageNumbers sends a whole list as one array.
 * Neither clears the key first, so a caller reusing a key runs DeleteClausulaIn before staging
 * again.
 */
#include "module/data/sessionhelpers.h"

#include "platform/app/failure.h"
#include "platform/db/databaseerror.h"
#include "platform/db/query.h"

#include <QLocale>

#include <string>

namespace module::data {

using platform::db::Query;

namespace {
// One character for one, by the letter's own simple case mapping: "ß" stays "ß", as it does in
// the server's Upper, so the two sides of a comparison are changed alike.
QString mapLetters(const QString &text, char32_t (*map)(char32_t))
{
    // toUcs4 joins surrogate pairs, so a letter outside the 16-bit range is mapped whole;
    // text.size() counts UTF-16 units and is therefore an upper bound for the reserve.
    std::u32string letters;
    letters.reserve(size_t(text.size()));
    for (const uint letter : text.toUcs4())
        letters.push_back(map(char32_t(letter)));
    return QString::fromUcs4(letters.data(), qsizetype(letters.size()));
}
} // namespace

QString upperCased(const QString &text)
{
    return mapLetters(text, [](char32_t letter) { return QChar::toUpper(letter); });
}

QString lowerCased(const QString &text)
{
    return mapLetters(text, [](char32_t letter) { return QChar::toLower(letter); });
}

QString GetNomeEmpresa(double codigo_empresa)
{
    if (codigo_empresa <= 0)
        return QStringLiteral("<Todas>");
    Query query;
    query.setSql(QStringLiteral("select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.bind(QStringLiteral("empresa"), codigo_empresa);
    query.open();
    const QString name = query.field(QStringLiteral("NOME")).asText();
    query.close();
    return upperCased(name);
}

QImage GetLogotipoEmpresa()
{
    try {
        Query query;
        query.setSql(QStringList{QStringLiteral("SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"),
                                 QStringLiteral(" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA_GET_EMPRESA()")});
        query.open();
        // The row is checked before its field is looked at, so an unknown company and a company
        // without a logo both end as a null image.
        if (query.isEmpty() || query.field(QStringLiteral("LOGOTIPO")).isNull())
            return {};
        QImage image;
        // The result is not checked because bytes Qt cannot decode leave the image null, which
        // callers already take as "no logo".
        image.loadFromData(query.field(QStringLiteral("LOGOTIPO")).asBytes());
        return image;
    } catch (const std::exception &e) {
        // No logo is no reason to stop a report; a session lost or a statement stopped is: what
        // the report would print next is no longer there.
        if (platform::db::endsRun(e))
            throw;
        return {};
    }
}

QString GetUsuario()
{
    Query query;
    // session_user stays the login user even while a transaction has taken another role, where
    // current_user would name that role. The alias is quoted because USER is a reserved word on
    // the server.
    query.setSql(QStringLiteral("select session_user \"USER\" from dual"));
    query.open();
    return query.field(QStringLiteral("USER")).asText();
}

QVariant GetEmpresa()
{
    Query query;
    query.setSql(QStringLiteral("select KORVA.PKG_KORVA_GET_EMPRESA() EMPRESA from dual"));
    query.open();
    return QVariant(int(query.field(QStringLiteral("EMPRESA")).asInteger()));
}

QDateTime GetDataHoraServidor()
{
    Query query;
    // Precision 0 rounds to whole seconds; the time is local to the session's time zone and
    // carries no zone of its own.
    query.setSql(QStringLiteral("SELECT localtimestamp(0) \"Data\" FROM DUAL"));
    query.open();
    return query.field(QStringLiteral("Data")).asDateTime();
}

// Removes the key's rows whichever column they fill; a key without rows is no error.
void DeleteClausulaIn(int Chave)
{
    Query query;
    query.setSql(QStringLiteral("DELETE FROM KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"));
    query.bind(QStringLiteral("Chave"), Chave);
    query.exec();
}

namespace {
enum class Column { Numero, Data, Caracter, Invalid };

Column columnFor(const QVariant &value)
{
    if (!value.isValid())
        return Column::Invalid;
    switch (value.typeId()) {
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Float:
    case QMetaType::Double:
    case QMetaType::UChar:
        return Column::Numero;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return Column::Data;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return Column::Caracter;
    default:
        return Column::Invalid;
    }
}
}

QString variantToText(const QVariant &value)
{
    // The default locale sets the decimal separator. Grouping is switched off so that 1234.5 under
    // a Brazilian locale gives "1234,5" and not "1.234,5".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double:
        // A float is widened to double first, so its shortest text shows the widened value: 0.1f
        // becomes 0.10000000149011612.
        return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::UChar:
        return QString::number(value.toInt());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        QString text = dt.date().toString(QStringLiteral("dd/MM/yyyy"));
        if (dt.time() != QTime(0, 0))
            text += u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
        return text;
    }
    case QMetaType::QByteArray:
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

void stageNumbers(int Chave, const QList<double> &numeros)
{
    // An empty list sends no statement and leaves rows already under the key in place.
    if (numeros.isEmpty())
        return;
    // An array literal in the server's own notation (decimal point, no grouping), bound as one
    // value: one statement however long the list.
    QString array;
    array.reserve(numeros.size() * 8 + 2);
    array += u'{';
    for (qsizetype i = 0; i < numeros.size(); ++i) {
        if (i > 0)
            array += u',';
        // QString::number ignores the locale, unlike variantToText: a decimal comma would split
        // one element into two. 1.5 and 20 give "{1.5,20}".
        array += QString::number(numeros.at(i), 'g', QLocale::FloatingPointShortest);
    }
    array += u'}';
    Query query;
    query.setSql(QStringList{QStringLiteral("insert into korva.clausula_in (chave, numero)"),
                             QStringLiteral("select cast(:chave as integer), x.numero"),
                             QStringLiteral("  from unnest(cast(:numeros as numeric[])) as x(numero)")});
    query.bind(QStringLiteral("chave"), Chave);
    query.bind(QStringLiteral("numeros"), array);
    query.exec();
}

void InsertClausulaIn(int Chave, const QVariant &Dados)
{
    QStringList lines{QStringLiteral("INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , ")};
    QString values;
    // Column name and value expression are chosen together, since numbers and dates travel as
    // locale text and need the server function that reads them back, while characters go in
    // unchanged.
    switch (columnFor(Dados)) {
    case Column::Numero:
        lines << QStringLiteral("NUMERO ) ");
        values = QStringLiteral("VALUES ( :CHAVE , korva.nls_numero(:DADOS) )");
        break;
    case Column::Data:
        lines << QStringLiteral("DATA )");
        values = QStringLiteral("VALUES ( :CHAVE , korva.nls_data(:DADOS) )");
        break;
    case Column::Caracter:
        lines << QStringLiteral("CARACTER ) ");
        values = QStringLiteral("VALUES ( :CHAVE , :DADOS )");
        break;
    case Column::Invalid:
        throw platform::app::Failure(QStringLiteral("Tipo de dado inválido!"));
    }
    lines << values;
    Query query;
    query.setSql(lines);
    query.bind(QStringLiteral("CHAVE"), Chave);
    query.bind(QStringLiteral("DADOS"), variantToText(Dados));
    query.exec();
}

} // namespace module::data
