#pragma once

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QVariant>

// Small questions to the database session and the staging of IN-lists in korva.clausula_in.
// Each call runs its own query on "Data_Base"; all but GetLogotipoEmpresa pass database
// errors on to the caller.
namespace module::data {

// The company's name, upper-cased (accented letters too); "<Todas>" for a code of 0 or less (no query);
// empty when the company does not exist.
QString GetNomeEmpresa(double codigo_empresa);
// The current company's logo, or a null image when there is none or it cannot be read. A lost
// session or a stopped statement is passed on (platform::db::endsRun): the report that asked
// cannot go on either.
QImage GetLogotipoEmpresa();
// The login user of the session.
QString GetUsuario();
// The session's current company code (0 when none), as a variant holding an int.
QVariant GetEmpresa();
// The server's clock.
QDateTime GetDataHoraServidor();

void DeleteClausulaIn(int Chave);

// Stages one value under list Chave. The kinds of Dados and where they go:
//   short, int, float, double, unsigned char (the 8-bit unsigned kind) → NUMERO
//     (there is no currency type in Qt; amounts travel as double)
//   QDateTime, QDate                                                   → DATA
//   QString, QByteArray (8-bit text)                                   → CARACTER
// Every other kind — invalid/null, bool, signed char, ushort, uint, qlonglong, qulonglong,
// lists, maps, pointers — raises "Tipo de dado inválido!" before anything reaches the server.
// The value is bound as text by the variant-to-text rules (locale decimal separator,
// dd/mm/yyyy dates with the time when it is not midnight); the server reads it back by its
// national-language settings.
void InsertClausulaIn(int Chave, const QVariant &Dados);
// Stages a whole list of numbers under list Chave in one statement (one round trip however many);
// the same rows as InsertClausulaIn for each of them. Infinite and NaN values have no place there.
void stageNumbers(int Chave, const QList<double> &numeros);

// Text of a value by the variant-to-text rules above.
QString variantToText(const QVariant &value);
// Case conversion of every letter, accented ones included, one character for one (the letter's
// simple mapping, as the server's Upper and Lower do it: "ß" stays as it is).
QString upperCased(const QString &text);
QString lowerCased(const QString &text);

} // namespace module::data
