// A made-up statement of n entries (as camt and as CSV) and a household of n bookings to match against.
import type { Transaction } from '../ui/core/types';

export function statementFixture(n: number): { camt: string; csv: string; existing: Transaction[] } {
  const day = (i: number) => new Date(Date.UTC(2020, 0, 1) + (i % 2000) * 86_400_000).toISOString().slice(0, 10);
  const parties = ['Migros', 'Coop', 'SBB', 'Swisscom', 'Helsana', 'Landi', 'Galaxus', 'Manor'];
  const ntry: string[] = [];
  const csv = ['Buchungsdatum;Buchungstext;Belastung;Gutschrift'];
  for (let i = 0; i < n; i++) {
    const amount = (5 + (i % 997) * 1.37).toFixed(2);
    const credit = i % 10 === 0;
    const role = credit ? 'Dbtr' : 'Cdtr';
    ntry.push(
      `<Ntry><Amt Ccy="CHF">${amount}</Amt><CdtDbtInd>${credit ? 'CRDT' : 'DBIT'}</CdtDbtInd><Sts>BOOK</Sts><BookgDt><Dt>${day(i)}</Dt></BookgDt><AcctSvcrRef>R${i}</AcctSvcrRef><NtryDtls><TxDtls><RltdPties><${role}><Nm>${parties[i % 8]} ${i % 50}</Nm></${role}></RltdPties></TxDtls></NtryDtls></Ntry>`,
    );
    const [y, m, d] = day(i).split('-');
    csv.push(`${d}.${m}.${y};${parties[i % 8]} ${i % 50};${credit ? '' : amount};${credit ? amount : ''}`);
  }
  const camt = `<?xml version="1.0"?><Document xmlns="urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"><BkToCstmrStmt><Stmt><Acct><Id><IBAN>CH9300762011623852957</IBAN></Id></Acct>${ntry.join('')}</Stmt></BkToCstmrStmt></Document>`;
  const existing: Transaction[] = Array.from({ length: n }, (_, i) => ({
    id: `t${i}`, type: 'expense', amount: 5 + (i % 991) * 1.41, date: day(i * 7), accountId: 'acc', payee: parties[i % 8], categoryId: 'c', createdAt: '2020-01-01T00:00:00.000Z',
  }));
  return { camt, csv: csv.join('\n'), existing };
}
