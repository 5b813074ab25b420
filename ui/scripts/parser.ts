// Recursive descent over the tokens. Precedence from lowest: c ? a : b, ||, &&, == !=,
// < <= > >=, + -, * / %, prefix - + !, ^ (right-grouping, with a prefix expression on its right).
import { tokenize, type Token } from './lexer';
import { ScriptError } from './script-error';
import type { Expr, Program, Statement } from './syntax';

/**
 * How deep an expression may nest. Far beyond any real script, and low enough that neither this
 * parser nor the evaluator that walks the tree can run out of stack on a hostile input.
 */
export const MAX_DEPTH = 200;
export const TOO_DEEP = 'Ausdruck zu tief verschachtelt';

const BINARY_LEVELS: readonly (readonly string[])[] = [
  ['||'],
  ['&&'],
  ['==', '!='],
  ['<', '<=', '>', '>='],
  ['+', '-'],
  ['*', '/', '%'],
];

const PREFIX = new Set(['-', '+', '!']);

export function parse(code: string): Program {
  const tokens = tokenize(code);
  let pos = 0;
  // Nesting of the recursion and height of the tree built so far are both held under MAX_DEPTH:
  // a long chain such as 1+1+1+… builds a deep tree without deep recursion.
  let depth = 0;
  const heights = new WeakMap<Expr, number>();

  const peek = (ahead = 0): Token => tokens[Math.min(pos + ahead, tokens.length - 1)];
  const next = (): Token => tokens[pos < tokens.length - 1 ? pos++ : pos];
  const isOp = (t: Token, text: string) => t.kind === 'operator' && t.text === text;

  const node = (e: Expr, ...children: Expr[]): Expr => {
    let h = 0;
    for (const c of children) h = Math.max(h, heights.get(c) ?? 1);
    if (h + 1 > MAX_DEPTH) throw new ScriptError(e.line, TOO_DEEP);
    heights.set(e, h + 1);
    return e;
  };

  const nested = <T>(line: number, f: () => T): T => {
    if (++depth > MAX_DEPTH) throw new ScriptError(line, TOO_DEEP);
    try {
      return f();
    } finally {
      depth--;
    }
  };

  const expect = (text: string): Token => {
    const t = peek();
    if (!isOp(t, text)) throw new ScriptError(t.line, `«${text}» erwartet, gefunden «${t.text}»`);
    return next();
  };

  const expression = (): Expr =>
    nested(peek().line, () => {
      const condition = binary(0);
      if (!isOp(peek(), '?')) return condition;
      next();
      const then = expression();
      expect(':');
      const otherwise = expression();
      return node({ kind: 'conditional', condition, then, else: otherwise, line: condition.line }, condition, then, otherwise);
    });

  const binary = (level: number): Expr => {
    if (level === BINARY_LEVELS.length) return unary();
    const ops = BINARY_LEVELS[level];
    let left = binary(level + 1);
    for (;;) {
      const t = peek();
      if (t.kind !== 'operator' || !ops.includes(t.text)) return left;
      next();
      const right = binary(level + 1);
      left = node({ kind: 'binary', operator: t.text, left, right, line: t.line }, left, right);
    }
  };

  const unary = (): Expr => {
    const t = peek();
    if (t.kind === 'operator' && PREFIX.has(t.text)) {
      next();
      return nested(t.line, () => {
        const operand = unary();
        return node({ kind: 'unary', operator: t.text, operand, line: t.line }, operand);
      });
    }
    return power();
  };

  const power = (): Expr => {
    const base = primary();
    const t = peek();
    if (!isOp(t, '^')) return base;
    next();
    return nested(t.line, () => {
      const exponent = unary();
      return node({ kind: 'binary', operator: '^', left: base, right: exponent, line: t.line }, base, exponent);
    });
  };

  const primary = (): Expr => {
    const t = next();
    if (t.kind === 'number') return node({ kind: 'number', value: Number(t.text), line: t.line });
    if (t.kind === 'text') return node({ kind: 'text', value: t.text, line: t.line });
    if (t.kind === 'name') {
      if (!isOp(peek(), '(')) return node({ kind: 'name', name: t.text, line: t.line });
      next();
      const args: Expr[] = [];
      if (!isOp(peek(), ')')) {
        args.push(expression());
        while (isOp(peek(), ',')) {
          next();
          args.push(expression());
        }
      }
      expect(')');
      return node({ kind: 'call', name: t.text.toLowerCase(), args, line: t.line }, ...args);
    }
    if (isOp(t, '(')) {
      const inner = expression();
      expect(')');
      return inner;
    }
    throw new ScriptError(t.line, `Unerwartet: «${t.text}»`);
  };

  const statement = (): Statement => {
    const t = peek();
    if (t.kind === 'name' && isOp(peek(1), '=')) {
      next();
      next();
      return { kind: 'assign', name: t.text, expression: expression(), line: t.line };
    }
    return { kind: 'expression', expression: expression(), line: t.line };
  };

  const program: Statement[] = [];
  for (;;) {
    while (peek().kind === 'newline') next();
    if (peek().kind === 'end') return program;
    program.push(statement());
    const t = peek();
    if (t.kind !== 'newline' && t.kind !== 'end') throw new ScriptError(t.line, `Zeilenende erwartet, gefunden «${t.text}»`);
  }
}
