/*
 * Builds the fixed catalogue of instruments the synthetic market serves and answers lookups into
 * it: listed shares, other asset kinds from a second table, and every ordered pair of the listed
 * currencies. Share rows carry only a few figures. Their exchange, currency, country and venue
 * come from the symbol's suffix, and their volatility, drift, listing year, loss size and turnover
 * are drawn from keys of a seed hashed from the symbol text, so each figure is fixed for a given
 * symbol. universe() builds the list once on first use, and find_instrument() indexes pointers
 * into that list, so the list must not change after it is built.
 */
#include "universe.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "random.h"

namespace kestrel::market {

namespace {

// One listed share. Only the symbol's suffix decides exchange, currency, country and venue, so a
// row's listing is changed by editing the suffix and nothing else.
struct ShareRow {
  const char* symbol;
  const char* name;
  const char* sector;
  const char* industry;
  // Anchor price in the listing's currency, taken as-is as the instrument's anchor_price; it is
  // also the numerator of the earnings figure.
  double price;
  // Counted in millions here and multiplied by 1e6 in build(). A fractional value such as 0.023
  // therefore means 23,000 shares.
  double shares_millions;
  // A positive P/E gives earnings per share as price / pe, for example 88 / 17.5 ≈ 5.03. Zero
  // takes the loss branch in build(), which draws a negative figure instead.
  double pe;         // 0: loss-making, no P/E
  // Percent, divided by 100 in build(). It also gates payments_per_year: a zero yield gives zero
  // payments whatever the suffix.
  double yield_pct;  // 0: no dividend
  const char* website;
};

// Shares: Swiss, US and European listings across all eleven sectors.
const ShareRow kShares[] = {
    // SIX Swiss Exchange
    {"NESN.SW", "Nestlé SA", "Consumer Defensive", "Packaged Foods", 88, 2580, 17.5, 3.4,
     "nestle.com"},
    {"NOVN.SW", "Novartis AG", "Healthcare", "Drug Manufacturers - General", 92, 2000, 15.8, 3.7,
     "novartis.com"},
    {"ROG.SW", "Roche Holding AG", "Healthcare", "Drug Manufacturers - General", 258, 800, 16.2,
     3.8, "roche.com"},
    {"UBSG.SW", "UBS Group AG", "Financial Services", "Banks - Diversified", 27.5, 3200, 14.1, 2.5,
     "ubs.com"},
    {"ZURN.SW", "Zurich Insurance Group AG", "Financial Services", "Insurance - Diversified", 525,
     143, 15.0, 5.0, "zurich.com"},
    {"ABBN.SW", "ABB Ltd", "Industrials", "Specialty Industrial Machinery", 49, 1850, 24.0, 1.8,
     "abb.com"},
    {"CFR.SW", "Compagnie Financière Richemont SA", "Consumer Cyclical", "Luxury Goods", 138, 520,
     22.0, 2.0, "richemont.com"},
    {"SIKA.SW", "Sika AG", "Basic Materials", "Specialty Chemicals", 228, 160, 28.0, 1.5,
     "sika.com"},
    {"LONN.SW", "Lonza Group AG", "Healthcare", "Diagnostics & Research", 540, 72, 45.0, 0.8,
     "lonza.com"},
    {"GIVN.SW", "Givaudan SA", "Basic Materials", "Specialty Chemicals", 3900, 9.2, 32.0, 1.8,
     "givaudan.com"},
    {"HOLN.SW", "Holcim AG", "Basic Materials", "Building Materials", 85, 560, 14.0, 3.3,
     "holcim.com"},
    {"ALC.SW", "Alcon AG", "Healthcare", "Medical Instruments & Supplies", 76, 495, 36.0, 0.3,
     "alcon.com"},
    {"SREN.SW", "Swiss Re AG", "Financial Services", "Insurance - Reinsurance", 128, 290, 12.5, 5.4,
     "swissre.com"},
    {"PGHN.SW", "Partners Group Holding AG", "Financial Services", "Asset Management", 1210, 26,
     28.0, 3.3, "partnersgroup.com"},
    {"SLHN.SW", "Swiss Life Holding AG", "Financial Services", "Insurance - Life", 725, 29, 17.0,
     4.6, "swisslife.com"},
    {"SCMN.SW", "Swisscom AG", "Communication Services", "Telecom Services", 518, 52, 16.5, 4.3,
     "swisscom.ch"},
    {"GEBN.SW", "Geberit AG", "Industrials", "Building Products & Equipment", 560, 33, 31.0, 2.3,
     "geberit.com"},
    {"LOGN.SW", "Logitech International SA", "Technology", "Computer Hardware", 74, 150, 19.0, 1.6,
     "logitech.com"},
    {"KNIN.SW", "Kuehne + Nagel International AG", "Industrials", "Integrated Freight & Logistics",
     208, 120, 21.0, 4.0, "kuehne-nagel.com"},
    {"SGSN.SW", "SGS SA", "Industrials", "Specialty Business Services", 86, 190, 26.0, 3.7,
     "sgs.com"},
    {"SOON.SW", "Sonova Holding AG", "Healthcare", "Medical Devices", 282, 60, 27.0, 1.6,
     "sonova.com"},
    {"STMN.SW", "Straumann Holding AG", "Healthcare", "Medical Instruments & Supplies", 114, 160,
     40.0, 0.8, "straumann.com"},
    {"TEMN.SW", "Temenos AG", "Technology", "Software - Application", 64, 72, 25.0, 1.9,
     "temenos.com"},
    {"BAER.SW", "Julius Bär Gruppe AG", "Financial Services", "Asset Management", 55, 205, 11.5,
     4.7, "juliusbaer.com"},
    {"SPSN.SW", "Swiss Prime Site AG", "Real Estate", "Real Estate Services", 96, 77, 19.0, 3.6,
     "sps.swiss"},
    {"PSPN.SW", "PSP Swiss Property AG", "Real Estate", "Real Estate - Diversified", 121, 46, 21.0,
     3.1, "psp.info"},
    {"BKW.SW", "BKW AG", "Utilities", "Utilities - Diversified", 150, 53, 18.0, 2.3, "bkw.ch"},
    {"LISN.SW", "Chocoladefabriken Lindt & Sprüngli AG", "Consumer Defensive", "Confectioners",
     108000, 0.023, 38.0, 1.3, "lindt-spruengli.com"},
    {"EMSN.SW", "EMS-Chemie Holding AG", "Basic Materials", "Specialty Chemicals", 650, 23, 32.0,
     3.0, "ems-group.com"},
    {"SCHP.SW", "Schindler Holding AG", "Industrials", "Specialty Industrial Machinery", 242, 107,
     27.0, 2.2, "schindler.com"},
    {"VACN.SW", "VAT Group AG", "Technology", "Semiconductor Equipment & Materials", 362, 30, 38.0,
     1.7, "vatvalve.com"},
    {"AMRZ.SW", "Amrize AG", "Basic Materials", "Building Materials", 44, 550, 16.0, 0,
     "amrize.com"},
    // United States
    {"AAPL.US", "Apple Inc", "Technology", "Consumer Electronics", 232, 15100, 34.0, 0.45,
     "apple.com"},
    {"MSFT.US", "Microsoft Corporation", "Technology", "Software - Infrastructure", 425, 7430, 35.0,
     0.75, "microsoft.com"},
    {"NVDA.US", "NVIDIA Corporation", "Technology", "Semiconductors", 178, 24400, 48.0, 0.03,
     "nvidia.com"},
    {"AMZN.US", "Amazon.com Inc", "Consumer Cyclical", "Internet Retail", 214, 10500, 42.0, 0,
     "amazon.com"},
    {"GOOGL.US", "Alphabet Inc", "Communication Services", "Internet Content & Information", 186,
     12300, 23.0, 0.45, "abc.xyz"},
    {"META.US", "Meta Platforms Inc", "Communication Services", "Internet Content & Information",
     605, 2530, 27.0, 0.35, "meta.com"},
    {"TSLA.US", "Tesla Inc", "Consumer Cyclical", "Auto Manufacturers", 348, 3210, 95.0, 0,
     "tesla.com"},
    {"JPM.US", "JPMorgan Chase & Co", "Financial Services", "Banks - Diversified", 242, 2820, 13.0,
     2.1, "jpmorganchase.com"},
    {"V.US", "Visa Inc", "Financial Services", "Credit Services", 318, 1950, 31.0, 0.7, "visa.com"},
    {"MA.US", "Mastercard Inc", "Financial Services", "Credit Services", 522, 920, 38.0, 0.55,
     "mastercard.com"},
    {"BAC.US", "Bank of America Corp", "Financial Services", "Banks - Diversified", 45, 7700, 14.0,
     2.3, "bankofamerica.com"},
    {"GS.US", "Goldman Sachs Group Inc", "Financial Services", "Capital Markets", 565, 315, 15.0,
     2.1, "goldmansachs.com"},
    {"JNJ.US", "Johnson & Johnson", "Healthcare", "Drug Manufacturers - General", 158, 2410, 16.0,
     3.2, "jnj.com"},
    {"UNH.US", "UnitedHealth Group Inc", "Healthcare", "Healthcare Plans", 515, 920, 21.0, 1.6,
     "unitedhealthgroup.com"},
    {"PFE.US", "Pfizer Inc", "Healthcare", "Drug Manufacturers - General", 26, 5670, 19.0, 6.5,
     "pfizer.com"},
    {"MRK.US", "Merck & Co Inc", "Healthcare", "Drug Manufacturers - General", 99, 2530, 14.5, 3.2,
     "merck.com"},
    {"ABBV.US", "AbbVie Inc", "Healthcare", "Drug Manufacturers - General", 188, 1770, 17.0, 3.4,
     "abbvie.com"},
    {"LLY.US", "Eli Lilly and Company", "Healthcare", "Drug Manufacturers - General", 795, 900,
     60.0, 0.7, "lilly.com"},
    {"XOM.US", "Exxon Mobil Corp", "Energy", "Oil & Gas Integrated", 114, 4400, 14.0, 3.4,
     "exxonmobil.com"},
    {"CVX.US", "Chevron Corp", "Energy", "Oil & Gas Integrated", 156, 1790, 15.5, 4.2,
     "chevron.com"},
    {"COP.US", "ConocoPhillips", "Energy", "Oil & Gas E&P", 104, 1290, 12.5, 3.0,
     "conocophillips.com"},
    {"SLB.US", "Schlumberger NV", "Energy", "Oil & Gas Equipment & Services", 42, 1410, 13.5, 2.6,
     "slb.com"},
    {"PG.US", "Procter & Gamble Co", "Consumer Defensive", "Household & Personal Products", 166,
     2350, 26.0, 2.4, "pg.com"},
    {"KO.US", "Coca-Cola Co", "Consumer Defensive", "Beverages - Non-Alcoholic", 68, 4310, 24.0,
     2.9, "coca-colacompany.com"},
    {"PEP.US", "PepsiCo Inc", "Consumer Defensive", "Beverages - Non-Alcoholic", 150, 1370, 21.0,
     3.6, "pepsico.com"},
    {"WMT.US", "Walmart Inc", "Consumer Defensive", "Discount Stores", 92, 8030, 37.0, 0.9,
     "walmart.com"},
    {"COST.US", "Costco Wholesale Corp", "Consumer Defensive", "Discount Stores", 905, 444, 52.0,
     0.5, "costco.com"},
    {"HD.US", "Home Depot Inc", "Consumer Cyclical", "Home Improvement Retail", 402, 993, 27.0, 2.3,
     "homedepot.com"},
    {"MCD.US", "McDonald's Corp", "Consumer Cyclical", "Restaurants", 296, 715, 25.0, 2.4,
     "mcdonalds.com"},
    {"NKE.US", "Nike Inc", "Consumer Cyclical", "Footwear & Accessories", 74, 1480, 24.0, 2.1,
     "nike.com"},
    {"AVGO.US", "Broadcom Inc", "Technology", "Semiconductors", 232, 4700, 80.0, 1.0,
     "broadcom.com"},
    {"ORCL.US", "Oracle Corp", "Technology", "Software - Infrastructure", 182, 2800, 40.0, 0.9,
     "oracle.com"},
    {"CSCO.US", "Cisco Systems Inc", "Technology", "Communication Equipment", 61, 3980, 25.0, 2.7,
     "cisco.com"},
    {"ADBE.US", "Adobe Inc", "Technology", "Software - Infrastructure", 478, 435, 38.0, 0,
     "adobe.com"},
    {"CRM.US", "Salesforce Inc", "Technology", "Software - Application", 322, 960, 52.0, 0.5,
     "salesforce.com"},
    {"INTC.US", "Intel Corp", "Technology", "Semiconductors", 22, 4360, 0, 0, "intel.com"},
    {"AMD.US", "Advanced Micro Devices Inc", "Technology", "Semiconductors", 150, 1620, 110.0, 0,
     "amd.com"},
    {"NFLX.US", "Netflix Inc", "Communication Services", "Entertainment", 905, 428, 48.0, 0,
     "netflix.com"},
    {"DIS.US", "Walt Disney Co", "Communication Services", "Entertainment", 111, 1810, 38.0, 0.8,
     "thewaltdisneycompany.com"},
    {"T.US", "AT&T Inc", "Communication Services", "Telecom Services", 22.5, 7170, 17.0, 4.9,
     "att.com"},
    {"VZ.US", "Verizon Communications Inc", "Communication Services", "Telecom Services", 42, 4210,
     17.5, 6.4, "verizon.com"},
    {"CAT.US", "Caterpillar Inc", "Industrials", "Farm & Heavy Construction Machinery", 380, 485,
     17.5, 1.5, "caterpillar.com"},
    {"BA.US", "Boeing Co", "Industrials", "Aerospace & Defense", 172, 750, 0, 0, "boeing.com"},
    {"GE.US", "GE Aerospace", "Industrials", "Aerospace & Defense", 188, 1080, 33.0, 0.6,
     "geaerospace.com"},
    {"HON.US", "Honeywell International Inc", "Industrials", "Conglomerates", 222, 650, 25.0, 2.0,
     "honeywell.com"},
    {"UPS.US", "United Parcel Service Inc", "Industrials", "Integrated Freight & Logistics", 128,
     855, 19.0, 5.1, "ups.com"},
    {"LIN.US", "Linde plc", "Basic Materials", "Specialty Chemicals", 462, 476, 34.0, 1.2,
     "linde.com"},
    {"NEM.US", "Newmont Corp", "Basic Materials", "Gold", 50, 1140, 15.0, 2.0, "newmont.com"},
    {"FCX.US", "Freeport-McMoRan Inc", "Basic Materials", "Copper", 45, 1440, 30.0, 1.3, "fcx.com"},
    {"NEE.US", "NextEra Energy Inc", "Utilities", "Utilities - Regulated Electric", 74, 2050, 21.0,
     2.8, "nexteraenergy.com"},
    {"DUK.US", "Duke Energy Corp", "Utilities", "Utilities - Regulated Electric", 110, 775, 19.0,
     3.8, "duke-energy.com"},
    {"SO.US", "Southern Co", "Utilities", "Utilities - Regulated Electric", 88, 1095, 20.5, 3.3,
     "southerncompany.com"},
    {"PLD.US", "Prologis Inc", "Real Estate", "REIT - Industrial", 116, 925, 31.0, 3.3,
     "prologis.com"},
    {"AMT.US", "American Tower Corp", "Real Estate", "REIT - Specialty", 201, 467, 42.0, 3.2,
     "americantower.com"},
    {"O.US", "Realty Income Corp", "Real Estate", "REIT - Retail", 56, 875, 52.0, 5.6,
     "realtyincome.com"},
    // Xetra
    {"SAP.XETRA", "SAP SE", "Technology", "Software - Application", 238, 1170, 48.0, 1.0,
     "sap.com"},
    {"SIE.XETRA", "Siemens AG", "Industrials", "Specialty Industrial Machinery", 186, 790, 18.5,
     2.8, "siemens.com"},
    {"ALV.XETRA", "Allianz SE", "Financial Services", "Insurance - Diversified", 298, 390, 12.5,
     4.9, "allianz.com"},
    {"DTE.XETRA", "Deutsche Telekom AG", "Communication Services", "Telecom Services", 29, 4970,
     14.0, 2.6, "telekom.com"},
    {"BAS.XETRA", "BASF SE", "Basic Materials", "Chemicals", 45, 893, 22.0, 5.0, "basf.com"},
    {"BMW.XETRA", "Bayerische Motoren Werke AG", "Consumer Cyclical", "Auto Manufacturers", 79, 620,
     6.8, 7.5, "bmwgroup.com"},
    {"MBG.XETRA", "Mercedes-Benz Group AG", "Consumer Cyclical", "Auto Manufacturers", 58, 980, 6.5,
     7.8, "group.mercedes-benz.com"},
    {"RWE.XETRA", "RWE AG", "Utilities", "Utilities - Diversified", 31, 744, 9.0, 3.4, "rwe.com"},
    {"EOAN.XETRA", "E.ON SE", "Utilities", "Utilities - Diversified", 13, 2610, 11.0, 4.0,
     "eon.com"},
    {"VNA.XETRA", "Vonovia SE", "Real Estate", "Real Estate Services", 30, 820, 0, 3.0,
     "vonovia.com"},
    {"IFX.XETRA", "Infineon Technologies AG", "Technology", "Semiconductors", 33, 1300, 27.0, 1.1,
     "infineon.com"},
    // London
    {"SHEL.LSE", "Shell plc", "Energy", "Oil & Gas Integrated", 26.4, 6200, 12.0, 4.0, "shell.com"},
    {"AZN.LSE", "AstraZeneca plc", "Healthcare", "Drug Manufacturers - General", 108, 1550, 33.0,
     2.2, "astrazeneca.com"},
    {"HSBA.LSE", "HSBC Holdings plc", "Financial Services", "Banks - Diversified", 7.6, 18200, 8.0,
     6.8, "hsbc.com"},
    {"ULVR.LSE", "Unilever plc", "Consumer Defensive", "Household & Personal Products", 46, 2500,
     20.0, 3.3, "unilever.com"},
    {"BP.LSE", "BP plc", "Energy", "Oil & Gas Integrated", 4.1, 16100, 11.0, 5.9, "bp.com"},
    {"GSK.LSE", "GSK plc", "Healthcare", "Drug Manufacturers - General", 13.8, 4080, 13.0, 4.5,
     "gsk.com"},
    {"RIO.LSE", "Rio Tinto plc", "Basic Materials", "Other Industrial Metals & Mining", 49, 1250,
     10.0, 6.2, "riotinto.com"},
    {"NG.LSE", "National Grid plc", "Utilities", "Utilities - Regulated Electric", 9.9, 4880, 16.0,
     5.8, "nationalgrid.com"},
    // Euronext Paris
    {"MC.PA", "LVMH Moët Hennessy Louis Vuitton SE", "Consumer Cyclical", "Luxury Goods", 648, 500,
     24.0, 2.0, "lvmh.com"},
    {"OR.PA", "L'Oréal SA", "Consumer Defensive", "Household & Personal Products", 378, 534, 32.0,
     1.8, "loreal.com"},
    {"TTE.PA", "TotalEnergies SE", "Energy", "Oil & Gas Integrated", 57, 2270, 8.5, 5.5,
     "totalenergies.com"},
    {"SAN.PA", "Sanofi SA", "Healthcare", "Drug Manufacturers - General", 94, 1250, 13.0, 4.1,
     "sanofi.com"},
    {"AIR.PA", "Airbus SE", "Industrials", "Aerospace & Defense", 162, 790, 30.0, 1.2,
     "airbus.com"},
    {"BNP.PA", "BNP Paribas SA", "Financial Services", "Banks - Regional", 62, 1130, 7.0, 7.4,
     "bnpparibas.com"},
    {"ENGI.PA", "Engie SA", "Utilities", "Utilities - Diversified", 15.5, 2430, 9.0, 9.0,
     "engie.com"},
    {"ORA.PA", "Orange SA", "Communication Services", "Telecom Services", 10.2, 2660, 12.0, 7.3,
     "orange.com"},
    // Euronext Amsterdam
    {"ASML.AS", "ASML Holding NV", "Technology", "Semiconductor Equipment & Materials", 705, 393,
     35.0, 0.9, "asml.com"},
    {"INGA.AS", "ING Groep NV", "Financial Services", "Banks - Diversified", 16, 3200, 8.0, 6.5,
     "ing.com"},
    {"AD.AS", "Koninklijke Ahold Delhaize NV", "Consumer Defensive", "Grocery Stores", 32, 920,
     13.0, 3.6, "aholddelhaize.com"},
    {"PRX.AS", "Prosus NV", "Communication Services", "Internet Content & Information", 40, 2400,
     14.0, 0.3, "prosus.com"},
};

// Any instrument that is neither a share nor a currency pair. Unlike ShareRow, each row states its
// currency, volatility, listing year and venue outright instead of deriving them from the suffix
// or the seed.
struct OtherRow {
  const char* symbol;
  const char* name;
  Kind kind;
  const char* currency;
  double price;
  double volatility;
  int start_year;
  // A plain count, not millions as in ShareRow; it is copied straight into Instrument::shares.
  // Rows that give zero, such as indices and commodities, end up with zero shares.
  double shares;  // ETFs: fund units; crypto: coins in circulation
  double yield_pct;
  Venue venue;
};

// Each symbol's suffix after the last dot becomes its exchange field ("US", "SW", "INDX", "COMM",
// "FOREX", "CC"). build() tests that field: "US" gives an ETF four payments a year.
// country_of_suffix also maps it, so suffixes it does not know fall back to its default country.
const OtherRow kOthers[] = {
    // ETFs
    {"VT.US", "Vanguard Total World Stock ETF", Kind::Etf, "USD", 121, 0.15, 2008, 420e6, 1.9,
     Venue::Us},
    {"SPY.US", "SPDR S&P 500 ETF Trust", Kind::Etf, "USD", 598, 0.16, 1993, 1020e6, 1.2, Venue::Us},
    {"QQQ.US", "Invesco QQQ Trust", Kind::Etf, "USD", 520, 0.21, 1999, 600e6, 0.6, Venue::Us},
    {"GLD.US", "SPDR Gold Shares", Kind::Etf, "USD", 243, 0.14, 2004, 300e6, 0, Venue::Us},
    {"AGG.US", "iShares Core US Aggregate Bond ETF", Kind::Etf, "USD", 98, 0.05, 2003, 1190e6, 3.6,
     Venue::Us},
    {"EEM.US", "iShares MSCI Emerging Markets ETF", Kind::Etf, "USD", 44, 0.19, 2003, 430e6, 2.3,
     Venue::Us},
    {"VNQ.US", "Vanguard Real Estate ETF", Kind::Etf, "USD", 91, 0.19, 2004, 390e6, 3.9, Venue::Us},
    {"CSSMI.SW", "iShares SMI (CH) ETF", Kind::Etf, "CHF", 132, 0.13, 2001, 19e6, 2.8, Venue::Six},
    {"CHSPI.SW", "iShares Core SPI (CH) ETF", Kind::Etf, "CHF", 168, 0.13, 2005, 25e6, 2.6,
     Venue::Six},
    {"ZGLD.SW", "ZKB Gold ETF AA CHF", Kind::Etf, "CHF", 560, 0.13, 2006, 12e6, 0, Venue::Six},
    {"EXS1.XETRA", "iShares Core DAX UCITS ETF", Kind::Etf, "EUR", 188, 0.17, 2001, 40e6, 0,
     Venue::Xetra},
    {"VWRL.LSE", "Vanguard FTSE All-World UCITS ETF", Kind::Etf, "GBP", 118, 0.14, 2012, 160e6, 1.7,
     Venue::London},
    // Indices
    {"SSMI.INDX", "Swiss Market Index", Kind::Index, "CHF", 12050, 0.15, 1990, 0, 0, Venue::Six},
    {"SSHI.INDX", "Swiss Performance Index", Kind::Index, "CHF", 16100, 0.15, 1990, 0, 0,
     Venue::Six},
    {"GDAXI.INDX", "DAX Performance Index", Kind::Index, "EUR", 19600, 0.19, 1990, 0, 0,
     Venue::Xetra},
    {"STOXX50E.INDX", "Euro Stoxx 50", Kind::Index, "EUR", 4920, 0.18, 1990, 0, 0, Venue::Xetra},
    {"FTSE.INDX", "FTSE 100 Index", Kind::Index, "GBP", 8300, 0.15, 1990, 0, 0, Venue::London},
    {"GSPC.INDX", "S&P 500 Index", Kind::Index, "USD", 5950, 0.16, 1990, 0, 0, Venue::Us},
    {"NDX.INDX", "Nasdaq 100 Index", Kind::Index, "USD", 20900, 0.22, 1990, 0, 0, Venue::Us},
    {"DJI.INDX", "Dow Jones Industrial Average", Kind::Index, "USD", 43200, 0.15, 1990, 0, 0,
     Venue::Us},
    {"N225.INDX", "Nikkei 225", Kind::Index, "JPY", 39200, 0.2, 1990, 0, 0, Venue::Tokyo},
    // Commodities (front-month futures)
    {"BZ.COMM", "Brent Crude Oil", Kind::Commodity, "USD", 74, 0.32, 1993, 0, 0, Venue::Futures},
    {"CL.COMM", "WTI Crude Oil", Kind::Commodity, "USD", 70.5, 0.34, 1990, 0, 0, Venue::Futures},
    {"NG.COMM", "Natural Gas", Kind::Commodity, "USD", 3.2, 0.5, 1995, 0, 0, Venue::Futures},
    {"HG.COMM", "Copper", Kind::Commodity, "USD", 4.3, 0.24, 1990, 0, 0, Venue::Futures},
    {"ZW.COMM", "Wheat", Kind::Commodity, "USD", 5.6, 0.28, 1990, 0, 0, Venue::Futures},
    {"ZC.COMM", "Corn", Kind::Commodity, "USD", 4.4, 0.25, 1990, 0, 0, Venue::Futures},
    {"KC.COMM", "Coffee", Kind::Commodity, "USD", 3.2, 0.33, 1990, 0, 0, Venue::Futures},
    {"CC.COMM", "Cocoa", Kind::Commodity, "USD", 9200, 0.35, 1990, 0, 0, Venue::Futures},
    {"GC.COMM", "Gold Futures COMEX", Kind::Commodity, "USD", 2665, 0.15, 1990, 0, 0,
     Venue::Futures},
    {"SI.COMM", "Silver Futures COMEX", Kind::Commodity, "USD", 31.2, 0.26, 1990, 0, 0,
     Venue::Futures},
    // Precious metals spot
    {"XAUUSD.FOREX", "Gold Spot", Kind::Metal, "USD", 2650, 0.15, 1990, 0, 0, Venue::Forex},
    {"XAGUSD.FOREX", "Silver Spot", Kind::Metal, "USD", 31, 0.26, 1990, 0, 0, Venue::Forex},
    {"XPTUSD.FOREX", "Platinum Spot", Kind::Metal, "USD", 950, 0.24, 1995, 0, 0, Venue::Forex},
    {"XPDUSD.FOREX", "Palladium Spot", Kind::Metal, "USD", 1000, 0.33, 1995, 0, 0, Venue::Forex},
    // Crypto
    {"BTC-USD.CC", "Bitcoin", Kind::Crypto, "USD", 96000, 0.6, 2014, 19.8e6, 0, Venue::Crypto},
    {"ETH-USD.CC", "Ethereum", Kind::Crypto, "USD", 3500, 0.7, 2015, 120e6, 0, Venue::Crypto},
    {"SOL-USD.CC", "Solana", Kind::Crypto, "USD", 205, 0.85, 2015, 480e6, 0, Venue::Crypto},
    {"XRP-USD.CC", "XRP", Kind::Crypto, "USD", 2.2, 0.8, 2015, 57e9, 0, Venue::Crypto},
    {"ADA-USD.CC", "Cardano", Kind::Crypto, "USD", 0.95, 0.85, 2015, 35e9, 0, Venue::Crypto},
    {"DOGE-USD.CC", "Dogecoin", Kind::Crypto, "USD", 0.36, 0.95, 2015, 147e9, 0, Venue::Crypto},
    {"LTC-USD.CC", "Litecoin", Kind::Crypto, "USD", 105, 0.75, 2015, 75e6, 0, Venue::Crypto},
    {"DOT-USD.CC", "Polkadot", Kind::Crypto, "USD", 7.5, 0.85, 2015, 1.5e9, 0, Venue::Crypto},
};

// Currencies from which build() forms every ordered pair. The pair's anchor rate comes from these
// dollar values, so all cross rates agree at the anchor day by construction.
struct CurrencyRow {
  const char* code;
  const char* name;
  double usd_value;  // value of one unit in US dollars on the anchor day
};

// With five codes the pair loop yields 5 × 4 = 20 pairs, both directions included. Adding a code
// here also means adding it to currencies(), which keeps its own list.
const CurrencyRow kCurrencies[] = {
    {"CHF", "Swiss Franc", 1.136},
    {"EUR", "Euro", 1.08},
    {"USD", "US Dollar", 1.0},
    {"GBP", "British Pound", 1.27},
    {"JPY", "Japanese Yen", 1.0 / 150.0},
};

// Any suffix not listed, including "US" and the empty suffix of a symbol without a dot, falls to
// the default venue.
Venue venue_of_suffix(const std::string& suffix) {
  if (suffix == "SW") return Venue::Six;
  if (suffix == "XETRA") return Venue::Xetra;
  if (suffix == "LSE") return Venue::London;
  if (suffix == "PA") return Venue::Paris;
  if (suffix == "AS") return Venue::Amsterdam;
  return Venue::Us;
}

// Takes the text after the last dot, so "BTC-USD.CC" gives "CC". A symbol with no dot gives an
// empty string, which every *_of_suffix helper treats as the US default.
std::string suffix_of(const std::string& symbol) {
  auto dot = symbol.rfind('.');
  return dot == std::string::npos ? std::string() : symbol.substr(dot + 1);
}

// Both Euronext suffixes and "XETRA" share EUR. Any unlisted suffix is priced in USD.
const char* currency_of_suffix(const std::string& suffix) {
  if (suffix == "SW") return "CHF";
  if (suffix == "LSE") return "GBP";
  if (suffix == "XETRA" || suffix == "PA" || suffix == "AS") return "EUR";
  return "USD";
}

// The unlisted-suffix fallback here matches those of venue_of_suffix and currency_of_suffix. A new
// suffix therefore has to be added to all three helpers, or it silently becomes a US listing in
// every field.
const char* country_of_suffix(const std::string& suffix) {
  if (suffix == "SW") return "Switzerland";
  if (suffix == "LSE") return "United Kingdom";
  if (suffix == "XETRA") return "Germany";
  if (suffix == "PA") return "France";
  if (suffix == "AS") return "Netherlands";
  return "United States";
}

// Base annual volatility per sector. build() scales it per share by a seeded factor in [0.8, 1.3).
double sector_volatility(const std::string& sector) {
  static const std::unordered_map<std::string, double> v = {{"Technology", 0.31},
                                                            {"Healthcare", 0.21},
                                                            {"Financial Services", 0.25},
                                                            {"Consumer Defensive", 0.17},
                                                            {"Consumer Cyclical", 0.27},
                                                            {"Industrials", 0.23},
                                                            {"Basic Materials", 0.26},
                                                            {"Energy", 0.29},
                                                            {"Communication Services", 0.25},
                                                            {"Utilities", 0.17},
                                                            {"Real Estate", 0.22}};
  // A sector name missing from the map, including a misspelt one in kShares, gets 0.25 instead of
  // failing.
  auto it = v.find(sector);
  return it == v.end() ? 0.25 : it->second;
}

// Dividend payments per year by listing: four for "US", two for "LSE" and "AS", one otherwise.
// build() only consults this when the yield is positive.
int payments_of_suffix(const std::string& suffix) {
  if (suffix == "US") return 4;
  if (suffix == "LSE" || suffix == "AS") return 2;
  return 1;
}

// The vector is filled in a fixed order: all shares, then the other rows, then the currency pairs.
// universe() returns that order, and find_instrument keeps pointers into it.
std::vector<Instrument> build() {
  std::vector<Instrument> out;
  for (const ShareRow& r : kShares) {
    Instrument i;
    i.symbol = r.symbol;
    // The seed depends only on the symbol text. Renaming a symbol therefore changes every seeded
    // figure of that instrument and, through key(), its whole price path.
    i.seed = hash_text(i.symbol);
    i.name = r.name;
    i.kind = Kind::Share;
    i.type = "Common Stock";
    i.exchange = suffix_of(i.symbol);
    i.currency = currency_of_suffix(i.exchange);
    i.sector = r.sector;
    i.industry = r.industry;
    i.country = country_of_suffix(i.exchange);
    i.venue = venue_of_suffix(i.exchange);
    i.anchor_price = r.price;
    // Each key(seed, n) below uses a different slot n, so the draws are independent of each other
    // and of row order. For a Technology share the factor 0.8 + 0.5u with u in [0, 1) gives a
    // volatility in [0.248, 0.403).
    i.volatility = sector_volatility(i.sector) * (0.8 + 0.5 * uniform(key(i.seed, 1)));
    // Annual drift in [0.04, 0.10).
    i.drift = 0.04 + 0.06 * uniform(key(i.seed, 2));
    // The key modulo 26 gives a listing year from 1990 to 2015 inclusive. The starting year is
    // unrelated to any real listing.
    i.start_year = 1990 + static_cast<int>(key(i.seed, 3) % 26);
    i.shares = r.shares_millions * 1e6;
    // A loss-making row gets a negative figure of 2% to 7% of its price. At price 22 that is
    // between −0.44 and −1.54, and the exact value is fixed by slot 4 of the seed.
    i.eps = r.pe > 0 ? r.price / r.pe : -r.price * (0.02 + 0.05 * uniform(key(i.seed, 4)));
    i.dividend_yield = r.yield_pct / 100.0;
    // Zero payments marks a share without a dividend, which keeps a zero yield from being paid out
    // at any frequency.
    i.payments_per_year = r.yield_pct > 0 ? payments_of_suffix(i.exchange) : 0;
    // Daily turnover in [0.002, 0.008), set only for shares here; ETFs and crypto receive fixed
    // values in the switch below.
    i.turnover = 0.002 + 0.006 * uniform(key(i.seed, 5));
    i.website = std::string("https://www.") + r.website;
    out.push_back(std::move(i));
  }
  for (const OtherRow& r : kOthers) {
    Instrument i;
    i.symbol = r.symbol;
    i.seed = hash_text(i.symbol);
    i.name = r.name;
    i.kind = r.kind;
    i.currency = r.currency;
    i.exchange = suffix_of(i.symbol);
    i.venue = r.venue;
    i.anchor_price = r.price;
    i.volatility = r.volatility;
    // Crypto 0.25, ETFs and indices 0.06, and every other kind in this table, that is commodities
    // and metals, 0.02.
    i.drift = r.kind == Kind::Crypto                         ? 0.25
              : r.kind == Kind::Etf || r.kind == Kind::Index ? 0.06
                                                             : 0.02;
    i.start_year = r.start_year;
    i.shares = r.shares;
    i.dividend_yield = r.yield_pct / 100.0;
    // Unlike shares, half-yearly payments never occur here. Only "US" gets four a year, and every
    // other suffix with a positive yield gets one.
    i.payments_per_year = r.yield_pct > 0 ? (i.exchange == "US" ? 4 : 1) : 0;
    // Only ETFs get a country, and only ETFs and crypto get a turnover. Indices, commodities and
    // metals keep whatever Instrument holds by default for those fields.
    switch (r.kind) {
      case Kind::Etf:
        i.type = "ETF";
        i.turnover = 0.01;
        i.country = country_of_suffix(i.exchange);
        break;
      case Kind::Index:
        i.type = "Index";
        break;
      case Kind::Commodity:
      case Kind::Metal:
        i.type = "Commodity";
        break;
      case Kind::Crypto:
        i.type = "Crypto";
        i.turnover = 0.015;
        break;
      // Kind::Share and Kind::Currency rows come from the other loops. A row of either kind placed
      // in kOthers would land here and get no type string.
      default:
        break;
    }
    out.push_back(std::move(i));
  }
  for (const CurrencyRow& a : kCurrencies) {
    for (const CurrencyRow& b : kCurrencies) {
      // Skips same-currency pairs, so no instrument like "CHFCHF.FOREX" exists.
      if (std::string(a.code) == b.code) continue;
      Instrument i;
      // Symbol is base code then quote code, for example "EURCHF.FOREX". Its suffix is "FOREX",
      // which find_instrument matches after upper-casing.
      i.symbol = std::string(a.code) + b.code + ".FOREX";
      i.seed = hash_text(i.symbol);
      i.name = std::string(a.name) + " / " + b.name;
      i.kind = Kind::Currency;
      i.type = "Currency";
      i.exchange = "FOREX";
      // The pair is priced in its quote currency, the second code.
      i.currency = b.code;
      i.venue = Venue::Forex;
      // Units of quote currency per unit of base. EURCHF is 1.08 / 1.136 ≈ 0.9507 and CHFEUR its
      // reciprocal ≈ 1.0519, so each pair and its reverse multiply to 1 at the anchor.
      i.anchor_price = a.usd_value / b.usd_value;
      i.volatility = 0.08;
      i.start_year = 2000;
      // base_ccy and quote_ccy are set only on currency pairs; other instruments leave them at
      // their default.
      i.base_ccy = a.code;
      i.quote_ccy = b.code;
      out.push_back(std::move(i));
    }
  }
  return out;
}

// Takes the string by value and upper-cases the copy. The cast to unsigned char keeps std::toupper
// defined for bytes above 127, such as those of UTF-8 text.
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

// Same codes in the same order as kCurrencies, but kept as a separate list, so the two must be
// edited together.
const std::vector<std::string>& currencies() {
  static const std::vector<std::string> list = {"CHF", "EUR", "USD", "GBP", "JPY"};
  return list;
}

// Linear scan over the five rows. An unknown code returns 1.0, the value of a dollar, rather than
// signalling a miss.
double currency_anchor_usd(const std::string& code) {
  for (const CurrencyRow& c : kCurrencies)
    if (code == c.code) return c.usd_value;
  return 1.0;
}

// A function-local static, so the list is built once on first call with thread-safe
// initialisation, and the same object is returned after that.
const std::vector<Instrument>& universe() {
  static const std::vector<Instrument> all = build();
  return all;
}

// Maps each symbol to the address of its element in universe()'s vector. The pointers stay valid
// only because that static vector is never modified.
const Instrument* find_instrument(const std::string& symbol) {
  static const std::unordered_map<std::string, const Instrument*> index = [] {
    std::unordered_map<std::string, const Instrument*> m;
    // emplace keeps the first entry when two instruments share a symbol, so a later duplicate
    // would be unreachable by lookup.
    for (const Instrument& i : universe()) m.emplace(i.symbol, &i);
    return m;
  }();
  // The query is upper-cased and the keys are not. Lookup therefore ignores case only because
  // every table symbol is written in upper case. Unknown symbols return nullptr, which callers
  // must check.
  auto it = index.find(upper(symbol));
  return it == index.end() ? nullptr : it->second;
}

// The fixed day on which the table prices and currency dollar values hold, as a day count from
// days_from_civil.
std::int64_t anchor_day() { return days_from_civil(2026, 12, 1); }

// Maps an exchange code, meaning the symbol's suffix, to a display name.
std::string exchange_name(const std::string& exchange) {
  static const std::unordered_map<std::string, std::string> names = {
      {"SW", "SIX Swiss Exchange"},
      {"US", "NYSE / Nasdaq"},
      {"XETRA", "Xetra"},
      {"LSE", "London Stock Exchange"},
      {"PA", "Euronext Paris"},
      {"AS", "Euronext Amsterdam"},
      {"INDX", "Index"},
      {"COMM", "Terminbörse"},
      {"FOREX", "Devisenmarkt"},
      {"CC", "Krypto-Börsen"}};
  // An unmapped code is returned unchanged, so an instrument with a new suffix still shows a
  // non-empty exchange name.
  auto it = names.find(exchange);
  return it == names.end() ? exchange : it->second;
}

}  // namespace kestrel::market
