// The syntax tree of a script. Every node keeps the line it starts on, so evaluation errors can
// name the line of the offending name, call or operator.
export type Expr =
  | { readonly kind: 'number'; readonly value: number; readonly line: number }
  | { readonly kind: 'text'; readonly value: string; readonly line: number }
  | { readonly kind: 'name'; readonly name: string; readonly line: number }
  | { readonly kind: 'unary'; readonly operator: string; readonly operand: Expr; readonly line: number }
  | { readonly kind: 'binary'; readonly operator: string; readonly left: Expr; readonly right: Expr; readonly line: number }
  | { readonly kind: 'conditional'; readonly condition: Expr; readonly then: Expr; readonly else: Expr; readonly line: number }
  | { readonly kind: 'call'; readonly name: string; readonly args: readonly Expr[]; readonly line: number };

export type Statement =
  | { readonly kind: 'assign'; readonly name: string; readonly expression: Expr; readonly line: number }
  | { readonly kind: 'expression'; readonly expression: Expr; readonly line: number };

export type Program = readonly Statement[];
