#include "export/RecordWriters.h"

#include "export/Formatters.h"
#include "export/RecordStream.h"
#include "platform/Database.h"
#include "platform/Dates.h"

#include <array>
#include <memory>

using namespace Qt::StringLiterals;
using Module1::CampoAN;
using Module1::CampoNUnoposiz;
using Module1::CampoNUposiz;
using platform::Database;
using platform::PreparedQuery;
using platform::RecordSet;
using telematic::RecordStream;

namespace Module2 {

namespace {

const QString kTrue = u"True"_s;
const QString kFalse = u"False"_s;
const QString kInvioDiretto = u"Invio telematico diretto"_s;

// The taxpayer id is matched as the decimal text that Luoghi.IDContrib holds, the place id as
// the integer ROWID.
const QString kSelectLuogo = u"SELECT * FROM Luoghi WHERE IDContrib=? AND ROWID=?"_s;

constexpr int kVociPerRecord = 75;

void scriviChiusura(RecordStream& out)
{
    out.write(CampoAN(u"A"_s, 1));
    out.write(CampoAN(u"\r\n"_s, 2));
}

// The place's row, or nothing when the registry no longer holds it or cannot be read.
std::unique_ptr<RecordSet> cercaLuogo(PreparedQuery& query, qint64 idLuogo, qint64 idContrib)
{
    auto luogo = query.select({QString::number(idContrib), idLuogo});
    if (luogo && luogo->eof())
        luogo.reset();
    return luogo;
}

// Positions 2-46: the place's chamber of commerce data, in record 1 and in every head of
// records 2 and 3. The REA digit tests for "True", unlike the two marks of record 1.
void scriviDatiCamerali(const RecordSet& luogo, RecordStream& out)
{
    out.write(CampoAN(luogo.fieldText(u"ProvCCIAA"_s), 2));
    out.write(CampoAN(luogo.fieldText(u"NumREA"_s), 9));
    out.write(CampoNUposiz(luogo.fieldText(u"ProgrREA"_s), 3));
    out.write(CampoNUposiz(luogo.fieldText(u"AssIDREA"_s) == kTrue ? u"0"_s : u"1"_s, 1));
    out.write(CampoAN(luogo.fieldText(u"NumProvCCIAA"_s), 30));
}

Esito scriviRecordGenerale(QChar tipo, const RecordSet& record0, const RecordSet& contribuente,
                           int luoghiInclusi, int luoghiEccezione, Database& dbInterm,
                           RecordStream& out)
{
    if (record0.eof())
        return Esito::MancaIntestazione;
    if (contribuente.eof())
        return Esito::MancaContribuente;

    QString cfIntermediario;
    QString numeroIntermediario;
    const QString intermed = record0.fieldText(u"Intermed"_s);
    if (intermed != kInvioDiretto) {
        const auto intermediario =
            dbInterm.select(u"SELECT * FROM Intermediari WHERE CodFisc=?"_s, {intermed});
        if (!intermediario || intermediario->eof())
            return Esito::MancaIntermediario;
        cfIntermediario = intermediario->fieldText(u"CodFisc"_s);
        numeroIntermediario = intermediario->fieldText(u"Numero"_s);
    }

    // Only an ordinary or a substitute sending covers a period: a month of the year.
    QString inizioPeriodo;
    QString finePeriodo;
    const qint64 tipoComunicazione = record0.fieldInteger(u"Tipo"_s);
    if (tipoComunicazione == 0 || tipoComunicazione == 3) {
        const QDate primoGiorno(static_cast<int>(record0.fieldInteger(u"Anno"_s)),
                                static_cast<int>(record0.fieldInteger(u"Periodo"_s)) + 1, 1);
        inizioPeriodo = formattadata(platform::shortDate(primoGiorno));
        finePeriodo = formattadata(platform::shortDate(primoGiorno.addMonths(1).addDays(-1)));
    }

    const qint64 impegno = record0.fieldInteger(u"Impegno"_s);
    const QString cifraImpegno = impegno == 1 || impegno == 2 ? QString::number(impegno) : u"0"_s;

    out.write(CampoNUposiz(QString(tipo), 1));
    out.write(CampoAN(u"GRD00"_s, 5));
    out.write(CampoNUposiz(u"27"_s, 2));
    out.write(CampoNUposiz(record0.fieldText(u"Tipo"_s), 1));
    out.write(CampoNUposiz(formattadata(record0.fieldText(u"DataOpz"_s)), 8));
    out.write(CampoNUposiz(record0.fieldText(u"Prot"_s), 17));
    out.write(CampoAN(contribuente.fieldText(u"CodFisc"_s), 16));
    out.write(CampoAN(contribuente.fieldText(u"Cognome"_s), 26));
    out.write(CampoAN(contribuente.fieldText(u"Nome"_s), 25));
    out.write(CampoAN(contribuente.fieldText(u"Sesso"_s), 1));
    out.write(CampoNUposiz(formattadata(contribuente.fieldText(u"DataNascita"_s)), 8));
    out.write(CampoAN(contribuente.fieldText(u"ComunePF"_s), 40));
    out.write(CampoAN(contribuente.fieldText(u"ProvPF"_s), 2));
    out.write(CampoAN(contribuente.fieldText(u"Denominazione"_s), 60));
    out.write(CampoAN(contribuente.fieldText(u"ComunePNF"_s), 40));
    out.write(CampoAN(contribuente.fieldText(u"ProvPNF"_s), 2));
    out.write(CampoNUposiz(record0.fieldText(u"Anno"_s), 4));
    out.write(CampoNUposiz(inizioPeriodo, 8));
    out.write(CampoNUposiz(finePeriodo, 8));
    out.write(CampoNUposiz(QString::number(luoghiInclusi), 5));
    out.write(CampoNUposiz(QString::number(luoghiEccezione), 5));
    out.write(CampoAN(cfIntermediario, 16));
    out.write(CampoNUposiz(numeroIntermediario, 5));
    out.write(CampoNUposiz(cifraImpegno, 1));
    out.write(CampoNUposiz(formattadata(record0.fieldText(u"DataImp"_s)), 8));
    out.write(CampoAN(QString(), 1483));
    scriviChiusura(out);
    return Esito::Scritto;
}

// The ordinary VAT rate of a day: 20 % until 16 September 2011, 21 % until 30 September 2013,
// 22 % from 1 October 2013.
QString codiceAliquotaOrdinaria(const QDate& giorno)
{
    QString codice = u"20"_s;
    if (giorno >= QDate(2011, 9, 17))
        codice = u"21"_s;
    if (giorno >= QDate(2013, 10, 1))
        codice = u"22"_s;
    return codice;
}

// The amount columns of a day row, in the order in which their entries follow its "AS" entry.
struct ColonnaImporto {
    QString nome;
    QString codice;  // empty: the ordinary rate of the day
};

const std::array<ColonnaImporto, 7>& colonneImporti()
{
    static const std::array<ColonnaImporto, 7> colonne{{
        {u"ImpVV"_s, u"VV"_s},
        {u"Imp04"_s, u"04"_s},
        {u"Imp10"_s, u"10"_s},
        {u"Imp20"_s, QString()},
        {u"ImpNI"_s, u"NI"_s},
        {u"ImpES"_s, u"ES"_s},
        {u"ImpRP"_s, u"RP"_s},
    }};
    return colonne;
}

// Writes the records 2 or 3 of one place: heads, day entries, continuation records and tails.
// Records 2 and 3 differ only in the type character and in the ventilation entry of records 3.
class ScrittoreGiorni {
public:
    ScrittoreGiorni(QChar tipo, qint64 idLuogo, qint64 idContrib, Database& dbContrib,
                    RecordStream& out)
        : m_tipo(tipo), idLuogo2(idLuogo), id2(idContrib), m_luogo(dbContrib, kSelectLuogo),
          m_out(out)
    {
    }

    Esito scrivi(RecordSet& dettaglio)
    {
        if (!scriviRectesta())
            return Esito::MancaLuogo;
        int conta = 0;
        while (!dettaglio.eof()) {
            const QDate giorno = dettaglio.fieldDate(u"Data"_s);
            if (!giorno.isValid())
                return Esito::DataNonValida;
            const QString data = formattadata(platform::shortDate(giorno));

            if (dettaglio.fieldText(u"Assenza"_s) == kTrue) {
                if (!scriviVoce(conta, data, u"AS"_s, QString()))
                    return Esito::MancaLuogo;
            }
            for (const ColonnaImporto& colonna : colonneImporti()) {
                if (colonna.nome == u"ImpVV"_s && m_tipo != QLatin1Char('3'))
                    continue;  // records 2 carry no ventilation
                const QString importo = dettaglio.fieldText(colonna.nome);
                if (importo.isEmpty())
                    continue;  // blanks or a zero are amounts: only the empty text is none
                const QString codice =
                    colonna.codice.isEmpty() ? codiceAliquotaOrdinaria(giorno) : colonna.codice;
                if (!scriviVoce(conta, data, codice, importo))
                    return Esito::MancaLuogo;
            }
            dettaglio.moveNext();
        }
        for (; conta < kVociPerRecord; ++conta)
            m_out.write(CampoAN(QString(), 23));
        scriviReccoda();
        return Esito::Scritto;
    }

private:
    // The head of a record: type and the place's chamber of commerce data, looked up afresh.
    bool scriviRectesta()
    {
        const auto luogo = cercaLuogo(m_luogo, idLuogo2, id2);
        if (!luogo)
            return false;
        m_out.write(CampoNUposiz(QString(m_tipo), 1));
        scriviDatiCamerali(*luogo, m_out);
        return true;
    }

    void scriviReccoda()
    {
        m_out.write(CampoAN(QString(), 26));
        scriviChiusura(m_out);
    }

    // Given the number the next entry would take in the current record, returns the number
    // it takes: a 76th entry closes the record and becomes the first of a new one. Returns 0
    // when the new head cannot be written.
    int contrriga(int n)
    {
        if (n != kVociPerRecord + 1)
            return n;
        scriviReccoda();
        return scriviRectesta() ? 1 : 0;
    }

    bool scriviVoce(int& conta, const QString& data, const QString& codice, const QString& importo)
    {
        conta = contrriga(conta + 1);
        if (conta == 0)
            return false;
        m_out.write(CampoNUnoposiz(data, 8));
        m_out.write(CampoAN(codice, 2));
        m_out.write(CampoNUnoposiz(importo, 13));
        return true;
    }

    const QChar m_tipo;
    // The place and taxpayer whose records are being written, for every continuation head.
    const qint64 idLuogo2;
    const qint64 id2;
    PreparedQuery m_luogo;
    RecordStream& m_out;
};

} // namespace

Esito scriviRecord0(const RecordSet& record0, const RecordSet& contribuente, int luoghiInclusi,
                    int luoghiEccezione, Database& dbInterm, RecordStream& out)
{
    return scriviRecordGenerale(QLatin1Char('0'), record0, contribuente, luoghiInclusi,
                                luoghiEccezione, dbInterm, out);
}

Esito scriviRecord9(const RecordSet& record0, const RecordSet& contribuente, int luoghiInclusi,
                    int luoghiEccezione, Database& dbInterm, RecordStream& out)
{
    return scriviRecordGenerale(QLatin1Char('9'), record0, contribuente, luoghiInclusi,
                                luoghiEccezione, dbInterm, out);
}

Esito scriviRecord1(qint64 idLuogo, qint64 idContrib, Database& dbContrib, RecordStream& out)
{
    PreparedQuery query(dbContrib, kSelectLuogo);
    const auto luogo = cercaLuogo(query, idLuogo, idContrib);
    if (!luogo)
        return Esito::MancaLuogo;

    // The exception and ventilation digits test for "False": any other text is a mark.
    const auto cifraMarca = [&](const QString& colonna) {
        return luogo->fieldText(colonna) == kFalse ? u"0"_s : u"1"_s;
    };
    out.write(CampoNUposiz(u"1"_s, 1));
    scriviDatiCamerali(*luogo, out);
    out.write(CampoAN(luogo->fieldText(u"Comune"_s), 40));
    out.write(CampoAN(luogo->fieldText(u"Prov"_s), 2));
    out.write(CampoAN(luogo->fieldText(u"Indirizzo"_s), 35));
    out.write(CampoNUposiz(cifraMarca(u"Eccez"_s), 1));
    out.write(CampoNUposiz(cifraMarca(u"Ventilaz"_s), 1));
    out.write(CampoAN(QString(), 1672));
    scriviChiusura(out);
    return Esito::Scritto;
}

Esito scriviRecord2(RecordSet& dettaglio, qint64 idLuogo, qint64 idContrib, Database& dbContrib,
                    RecordStream& out)
{
    return ScrittoreGiorni(QLatin1Char('2'), idLuogo, idContrib, dbContrib, out).scrivi(dettaglio);
}

Esito scriviRecord3(RecordSet& dettaglio, qint64 idLuogo, qint64 idContrib, Database& dbContrib,
                    RecordStream& out)
{
    return ScrittoreGiorni(QLatin1Char('3'), idLuogo, idContrib, dbContrib, out).scrivi(dettaglio);
}

} // namespace Module2
