/*
 * Builds the Italian texts the export shows: the status of each record being written, the reasons
 * a refusal gives and the headings that name a field in them. Most builders receive the archive's
 * full path but show only its file name, while archiveMissing, fileNotCreated, fileNotWritten and
 * fileIsOwnDatabase show the path exactly as given. A field's refusal is assembled from parts: a
 * caption from the caption tables, an owner phrase from the owner builders and a remedy, joined by
 * badCharacter or amountNotValid. refused then appends the closing sentence, and stored values go
 * into messages through texts::quoted.
 */
#include "export/ExportMessages.h"

#include "common/Quoted.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace telematic::messages {

namespace {

// Only the last component of the path is kept, so the archive is named as it appears in its
// folder.
QString fileName(const QString& path) { return QFileInfo(path).fileName(); }

// Other_Control is Unicode's Cc category: the C0 and C1 controls plus DEL, which include tab, line
// feed and carriage return, but not format characters.
bool isControl(QChar c) { return c.category() == QChar::Other_Control; }

// A printable character is shown between guillemets. A control is described in words instead,
// because printing it would break or hide the message. Only the first UTF-16 unit is examined. For
// example, a tab gives "una tabulazione", and U+0007 gives "un carattere di controllo (codice 7)",
// with the code in decimal.
QString describeCharacter(const QString& character, bool control)
{
    if (!control)
        return u"il carattere «%1»"_s.arg(character);
    const char16_t unit = character.at(0).unicode();
    // Line feed, carriage return and U+0085 (next line) are all reported as a single "un a capo".
    if (unit == u'\n' || unit == u'\r' || unit == 0x85)
        return u"un a capo"_s;
    if (unit == u'\t')
        return u"una tabulazione"_s;
    if (unit == 0)
        return u"un carattere nullo"_s;
    return u"un carattere di controllo (codice %1)"_s.arg(static_cast<int>(unit));
}

} // namespace

// The type is taken as one Latin-1 character. For example, writingRecord('3') gives "Scrivo il
// Record 3...", the status text passed to Progress.
QString writingRecord(char type)
{
    return u"Scrivo il Record "_s + QLatin1Char(type) + u"..."_s;
}

QString archiveMissing(const QString& archivePath)
{
    // The full path is shown rather than the file name, so the user can see where the archive was
    // looked for.
    return u"L'archivio «%1» non esiste più: forse è stato spostato o cancellato. "
           "Sceglierlo di nuovo con «Sfoglia...»."_s.arg(archivePath);
}

QString archiveUnreadable(const QString& archivePath, ArchiveSection section)
{
    QString what;
    // The section becomes the object of "non se ne possono leggere" in the sentence below.
    switch (section) {
    case ArchiveSection::Header:
        what = u"i dati generali della comunicazione"_s;
        break;
    case ArchiveSection::Places:
        what = u"i luoghi"_s;
        break;
    case ArchiveSection::Days:
        what = u"i giorni dei luoghi"_s;
        break;
    }
    return u"Il file «%1» non è un archivio di Quorvel o è danneggiato: non se ne possono "
           "leggere %2."_s.arg(fileName(archivePath), what);
}

QString headerRowMissing(const QString& archivePath)
{
    return u"L'archivio «%1» non contiene ancora i dati generali della comunicazione, quindi non "
           "dice di quale contribuente e periodo sia. Per riprenderlo con i corrispettivi già salvati, "
           "scegliere «Nuova», il suo contribuente e il suo periodo, e poi questo file; chiudere la "
           "comunicazione e quindi esportarla."_s
        .arg(fileName(archivePath));
}

// The value is the stored text as read. An empty value becomes "non è indicato" rather than a
// quoted empty string. For example, Periodo stored as 12 reads "il mese della comunicazione è
// registrato come" followed by the quoted 12, then "un numero da 0 (gennaio) a 11 (dicembre)".
QString headerValueNotValid(const QString& archivePath, HeaderValue which, const QString& value)
{
    QString what;
    QString expected;
    switch (which) {
    case HeaderValue::Tipo:
        what = u"il tipo di comunicazione"_s;
        expected = u"un numero da 0 a 3"_s;
        break;
    case HeaderValue::Periodo:
        what = u"il mese della comunicazione"_s;
        expected = u"un numero da 0 (gennaio) a 11 (dicembre)"_s;
        break;
    case HeaderValue::Anno:
        what = u"l'anno della comunicazione"_s;
        expected = u"un anno di quattro cifre"_s;
        break;
    }
    const QString stored = value.isEmpty() ? u"non è indicato"_s
                                           : u"è registrato come %1"_s.arg(texts::quoted(value));
    return u"Nei dati generali dell'archivio «%1» %2 %3, mentre dovrebbe essere %4: aprire la "
           "comunicazione con «Apri...», correggerne i dati generali e chiuderla, poi "
           "esportarla."_s.arg(fileName(archivePath), what, stored, expected);
}

QString taxpayerMissing(const QString& archivePath, const QString& codFisc)
{
    // The code's %2 comes before %1 in the text. arg(a, b) fills %1 with a and %2 with b wherever
    // they stand, so the file name and the code still land in the right places.
    return u"Il contribuente %2 dell'archivio «%1» non è più nell'archivio dei contribuenti."_s
        .arg(fileName(archivePath), texts::quoted(codFisc));
}

QString taxpayerIdMissing(const QString& archivePath, const QString& codFisc)
{
    // As above, %2 (the code) precedes %1 (the file name) in the text, and the two-argument arg
    // still fills each by its number.
    return u"Il contribuente %2 non era nell'archivio dei contribuenti quando la comunicazione «%1» è stata "
           "chiusa l'ultima volta, quindi l'archivio non dice quali sono i suoi luoghi. Quando il contribuente è "
           "di nuovo nell'archivio dei contribuenti, aprire la comunicazione con «Apri...», chiuderla e poi "
           "esportarla."_s.arg(fileName(archivePath), texts::quoted(codFisc));
}

QString intermediaryMissing(const QString& archivePath, const QString& codFisc)
{
    return u"L'intermediario %2 indicato nell'archivio «%1» non è più nell'archivio degli "
           "intermediari."_s.arg(fileName(archivePath), texts::quoted(codFisc));
}

// The number is the caller's count, written as an ordinal with a degree sign: 2 gives "Il 2°
// luogo".
QString placeMissing(const QString& archivePath, int number, const QString& codFisc)
{
    return u"Il %2° luogo incluso nell'archivio «%1» non è più tra i luoghi del contribuente %3 "
           "nell'archivio dei contribuenti (forse la scheda del contribuente è stata salvata di "
           "nuovo): riaprire la comunicazione e controllarne i luoghi."_s
        .arg(fileName(archivePath), QString::number(number), texts::quoted(codFisc));
}

namespace {

// A place without a name falls back to its code alone. For example, (7, "") gives "il luogo con
// codice 7", and (7, "Roma, Via Po 1") gives "il luogo di Roma, Via Po 1 (codice 7)".
QString listedPlace(qint64 idLuogo, const QString& place)
{
    return place.isEmpty() ? u"il luogo con codice %1"_s.arg(idLuogo)
                           : u"il luogo di %1 (codice %2)"_s.arg(place).arg(idLuogo);
}

} // namespace

// The code appears twice: once in the place's description and once as the value the empty idLuogo
// column is read as. Because the rows differ, the message points to an intact copy rather than to
// «Apri...».
QString placeListedTwiceWithoutId(const QString& archivePath, qint64 idLuogo, const QString& place)
{
    return u"Nell'archivio «%1» %2 compare più volte nell'elenco dei luoghi, almeno una volta in una riga senza "
           "codice del luogo (la colonna «idLuogo» non ha valore), che viene letta come codice %3: sarebbe contato "
           "e inviato più volte. Le righe non si ripetono esattamente, quindi «Apri...» non ne toglie nessuna: "
           "usare una copia integra dell'archivio."_s.arg(fileName(archivePath), listedPlace(idLuogo, place),
                                                         QString::number(idLuogo));
}

// This is the case of rows that repeat one another exactly, which «Apri...» reduces to one.
QString placeListedTwice(const QString& archivePath, qint64 idLuogo, const QString& place)
{
    const QString which = listedPlace(idLuogo, place);
    return u"Nell'archivio «%1» %2 compare più volte nell'elenco dei luoghi: sarebbe contato e inviato "
           "più volte. Aprire la comunicazione con «Apri...», che lo conserva una volta sola, chiuderla "
           "e poi esportarla."_s.arg(fileName(archivePath), which);
}

// An empty dataText means the day has no date at all. Any other text is quoted as the invalid
// date.
QString dayWithoutDate(const QString& archivePath, const QString& place, const QString& dataText)
{
    if (dataText.isEmpty())
        return u"Nell'archivio «%1» il luogo di %2 ha un giorno senza data."_s
            .arg(fileName(archivePath), place);
    return u"Nell'archivio «%1» il luogo di %2 ha un giorno con una data non valida (%3)."_s
        .arg(fileName(archivePath), place, texts::quoted(dataText));
}

// The day arrives already formatted by the caller and is inserted as given, unquoted.
QString dayRepeated(const QString& archivePath, const QString& place, const QString& day)
{
    return u"Nell'archivio «%1» il luogo di %2 ha più volte il giorno %3, che un mese ha una volta "
           "sola: l'archivio non è stato scritto da Quorvel o è danneggiato."_s
        .arg(fileName(archivePath), place, day);
}

QString dayOutsidePeriod(const QString& archivePath, const QString& place, const QString& day,
                         const QString& month)
{
    return u"Nell'archivio «%1» il luogo di %2 ha il giorno %3, che non è del mese della "
           "comunicazione (%4): l'archivio non è stato scritto da Quorvel o è danneggiato."_s
        .arg(fileName(archivePath), place, day, month);
}

// The field is a caption from the tables below, and the owner is an owner phrase. For example,
// "Nel campo «Importo 4%» del giorno … del luogo di …". The rule stated matches the check
// described for amounts: a whole number of at most 13 characters.
QString amountNotValid(const QString& field, const QString& owner, const QString& amount)
{
    return u"Nel campo «%1» %2 c'è %3, che il file telematico non può contenere come importo: "
           "un importo è un numero intero senza punti, virgole o spazi, con il segno meno davanti "
           "se negativo, di al massimo 13 caratteri. Correggerlo nella comunicazione."_s
        .arg(field, owner, texts::quoted(amount));
}

// The remedy follows a colon and ends the sentence, so the remedy builders return lower-case
// clauses without a full stop.
QString badCharacter(const QString& field, const QString& owner, const QString& character,
                     bool control, const QString& text, const QString& remedy)
{
    return u"Nel campo «%1» %2 c'è %3 (nel testo %4), che il file telematico non può "
           "contenere: %5."_s
        .arg(field, owner, describeCharacter(character, control), texts::quoted(text), remedy);
}

// A shorter form that names neither a field nor an owner and offers no remedy.
QString badCharacter(const QString& character, bool control, const QString& text)
{
    return u"Nei dati da esportare c'è %1 (nel testo %2), che il file telematico non può "
           "contenere."_s.arg(describeCharacter(character, control), texts::quoted(text));
}

// Each table lists column names with the headings a message uses for them. The function-local
// static is built once, on the first call, with initialization that C++ makes thread-safe.
const std::vector<Caption>& headerCaptions()
{
    static const std::vector<Caption> captions{
        {u"Tipo"_s, u"Tipo di comunicazione"_s},
        {u"Prot"_s, u"Protocollo telematico da sostituire"_s},
        {u"Anno"_s, u"Anno"_s},
    };
    return captions;
}

const std::vector<Caption>& taxpayerCaptions()
{
    static const std::vector<Caption> captions{
        {u"CodFisc"_s, u"Codice Fiscale"_s},
        {u"Cognome"_s, u"Cognome"_s},
        {u"Nome"_s, u"Nome"_s},
        {u"Sesso"_s, u"Sesso"_s},
        {u"ComunePF"_s, u"Comune o Stato estero di nascita"_s},
        {u"ProvPF"_s, u"Provincia di nascita"_s},
        {u"Denominazione"_s, u"Denominazione"_s},
        {u"ComunePNF"_s, u"Comune della sede legale"_s},
        {u"ProvPNF"_s, u"Provincia della sede legale"_s},
    };
    return captions;
}

const std::vector<Caption>& intermediaryCaptions()
{
    static const std::vector<Caption> captions{
        {u"CodFisc"_s, u"Codice Fiscale"_s},
        {u"Numero"_s, u"Numero di iscrizione all'albo del C.A.F."_s},
    };
    return captions;
}

const std::vector<Caption>& placeCaptions()
{
    static const std::vector<Caption> captions{
        {u"ProvCCIAA"_s, u"Prov.CCIAA"_s},
        {u"NumREA"_s, u"Num.REA"_s},
        {u"ProgrREA"_s, u"Progr.REA"_s},
        {u"NumProvCCIAA"_s, u"Num.Provv.CCIAA"_s},
        {u"Comune"_s, u"Comune"_s},
        {u"Prov"_s, u"Prov."_s},
        {u"Indirizzo"_s, u"Indirizzo"_s},
    };
    return captions;
}

// The column's name decides the heading. For example, ("Imp20", "22") gives "Importo 22%", and
// ("ImpVV", …) gives "Importo VV", because mid(3) drops the leading "Imp".
QString amountCaption(const QString& column, const QString& ordinaryRate)
{
    // The headings of the day grid: "Importo VV", "Importo 4%", ..., the ordinary rate's by day.
    if (column == u"Imp04")
        return u"Importo 4%"_s;
    if (column == u"Imp10")
        return u"Importo 10%"_s;
    if (column == u"Imp20")
        return u"Importo %1%"_s.arg(ordinaryRate);
    return u"Importo "_s + column.mid(3);
}

// Each part is a copy, so the arguments stay unchanged. Controls become spaces before simplified()
// trims and collapses whitespace, so a line break inside an address becomes one space and no
// control reaches a message. Empty parts are dropped: ("", " Via Po 1 ") gives "Via Po 1" with no
// leading comma.
QString placeName(const QString& comune, const QString& indirizzo)
{
    QStringList parts;
    for (QString part : {comune, indirizzo}) {
        for (QChar& c : part)
            if (isControl(c))
                c = u' ';
        part = texts::shortened(part.simplified());
        if (!part.isEmpty())
            parts << part;
    }
    return parts.join(u", "_s);
}

// The owner phrases begin with "del", "dell'" or "dei" so that they follow the caption directly in
// "Nel campo «…» …".
QString ownerTaxpayer(const QString& codFisc)
{
    return u"del contribuente %1"_s.arg(texts::quoted(codFisc));
}

QString ownerIntermediary(const QString& codFisc)
{
    return u"dell'intermediario %1"_s.arg(texts::quoted(codFisc));
}

QString ownerGeneralData(const QString& archivePath)
{
    return u"dei dati generali dell'archivio «%1»"_s.arg(fileName(archivePath));
}

QString ownerPlace(const QString& place) { return u"del luogo di %1"_s.arg(place); }

QString ownerDay(const QString& day, const QString& place)
{
    return u"del giorno %1 del luogo di %2"_s.arg(day, place);
}

QString remedyTaxpayerRegistry() { return u"correggerlo nell'archivio dei contribuenti"_s; }

QString remedyIntermediaryRegistry() { return u"correggerlo nell'archivio degli intermediari"_s; }

QString remedyCommunication() { return u"correggerlo nella comunicazione"_s; }

// The reason is followed by a blank line and the sentence saying that no file was made.
QString refused(const QString& reason)
{
    return reason + u"\n\nIl file telematico non è stato creato."_s;
}

QString fileCreated() { return u"Il file telematico è stato creato"_s; }

QString fileNotCreated(const QString& path)
{
    return u"Il file telematico «%1» non si può creare: la cartella non esiste o non vi si può "
           "scrivere. Sceglierne un'altra con «Sfoglia...»."_s.arg(path);
}

// An empty path leaves the file's name out of the sentence.
QString fileNotWritten(const QString& path)
{
    if (path.isEmpty())
        return u"La scrittura del file telematico non è riuscita: il disco potrebbe essere "
               "pieno."_s;
    return u"La scrittura del file telematico «%1» non è riuscita: il disco potrebbe essere "
           "pieno."_s.arg(path);
}

// The full path is shown, and the sentence names which of the three databases it would overwrite.
QString fileIsOwnDatabase(const QString& path, OwnFile which)
{
    QString what;
    switch (which) {
    case OwnFile::Archive:
        what = u"dell'archivio da esportare"_s;
        break;
    case OwnFile::TaxpayerRegistry:
        what = u"dell'archivio dei contribuenti"_s;
        break;
    case OwnFile::IntermediaryRegistry:
        what = u"dell'archivio degli intermediari"_s;
        break;
    }
    return u"Il file telematico «%1» sarebbe lo stesso file %2: scriverlo lo sostituirebbe e i "
           "suoi dati andrebbero perduti. Scegliere un altro nome con «Sfoglia...»."_s
        .arg(path, what);
}

} // namespace telematic::messages
