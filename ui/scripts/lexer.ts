// Cuts a script into tokens in one pass. Statements end at a line feed or ";" (there is no line
// continuation), comments run from "//" or "#" to the end of the line.
import { ScriptError } from './script-error';

export type TokenKind = 'newline' | 'number' | 'name' | 'text' | 'operator' | 'end';

export interface Token {
  readonly kind: TokenKind;
  /** The source text; for a number without underscores, for a text without its quotes. */
  readonly text: string;
  readonly line: number;
}

/** Longest first, so "<=" wins over "<". */
const OPERATORS = ['&&', '||', '==', '!=', '<=', '>=', '+', '-', '*', '/', '%', '^', '(', ')', ',', '=', '<', '>', '!', '?', ':'];

const WORD_OPERATORS: ReadonlyMap<string, string> = new Map([
  ['and', '&&'],
  ['und', '&&'],
  ['or', '||'],
  ['oder', '||'],
  ['not', '!'],
  ['nicht', '!'],
]);

/** Digits with at most one point that is not last, or digits with a final point. */
const NUMBER = /^(?:\d*\.?\d+|\d+\.)$/;

const isDigit = (c: string) => c >= '0' && c <= '9';
const isLetter = (c: string) => (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || 'ÄÖÜäöüß_'.includes(c);

/** What a newline token shows in a message: the semicolon as typed, a line feed by name. */
export const LINE_END_TEXT = 'Zeilenende';

export function tokenize(code: string): Token[] {
  const tokens: Token[] = [];
  let line = 1;
  let i = 0;
  const n = code.length;
  while (i < n) {
    const c = code[i];
    if (c === '\n') {
      tokens.push({ kind: 'newline', text: LINE_END_TEXT, line });
      line++;
      i++;
    } else if (c === ';') {
      tokens.push({ kind: 'newline', text: ';', line });
      i++;
    } else if (c === ' ' || c === '\t' || c === '\r') {
      i++;
    } else if (c === '#' || (c === '/' && code[i + 1] === '/')) {
      while (i < n && code[i] !== '\n') i++;
    } else if (isDigit(c) || c === '.') {
      let j = i;
      while (j < n && (isDigit(code[j]) || code[j] === '.' || code[j] === '_')) j++;
      const text = code.slice(i, j).replaceAll('_', '');
      if (!NUMBER.test(text)) throw new ScriptError(line, `Ungültige Zahl «${text}»`);
      tokens.push({ kind: 'number', text, line });
      i = j;
    } else if (isLetter(c)) {
      let j = i + 1;
      while (j < n && (isLetter(code[j]) || isDigit(code[j]))) j++;
      const word = code.slice(i, j);
      const op = WORD_OPERATORS.get(word);
      tokens.push(op ? { kind: 'operator', text: op, line } : { kind: 'name', text: word, line });
      i = j;
    } else if (c === '"' || c === "'") {
      let j = i + 1;
      while (j < n && code[j] !== c && code[j] !== '\n') j++;
      if (j >= n || code[j] !== c) throw new ScriptError(line, 'Text nicht abgeschlossen');
      tokens.push({ kind: 'text', text: code.slice(i + 1, j), line });
      i = j + 1;
    } else {
      const op = OPERATORS.find((o) => code.startsWith(o, i));
      if (!op) {
        const ch = String.fromCodePoint(code.codePointAt(i)!);
        throw new ScriptError(line, `Unbekanntes Zeichen «${ch}»`);
      }
      tokens.push({ kind: 'operator', text: op, line });
      i += op.length;
    }
  }
  tokens.push({ kind: 'end', text: 'Ende', line });
  return tokens;
}
