// Conditions of "if(...)": comparisons, AND/OR/NOT, + - * / and parentheses over variables and
// literals. lookup(name) -> { defined, value }. A name that is not a variable compares as its own
// text, as in "if(xml.scene == scene1, ...)", but on its own it counts as false.

const OPS = ['===', '!==', '==', '!=', '<=', '>=', '<', '>', '&&', '||', '+', '-', '*', '/', '!', '(', ')'];
const WORD_OPS = { AND: '&&', OR: '||', NOT: '!', EQ: '==', NE: '!=', LT: '<', GT: '>', LE: '<=', GE: '>=' };

function tokenize(text) {
  const tokens = [];
  let i = 0;
  while (i < text.length) {
    const c = text[i];
    if (/\s/.test(c)) { i++; continue; }
    if (c === '"' || c === "'") {
      const end = text.indexOf(c, i + 1);
      const stop = end < 0 ? text.length : end;
      tokens.push({ kind: 'str', value: text.slice(i + 1, stop) });
      i = stop + 1;
      continue;
    }
    const op = OPS.find((o) => text.startsWith(o, i));
    // "-" right after an operator or at the start begins a negative number, not a subtraction.
    if (op && !(op === '-' && /[0-9.]/.test(text[i + 1] ?? '') && (!tokens.length || tokens[tokens.length - 1].kind === 'op' && tokens[tokens.length - 1].value !== ')'))) {
      tokens.push({ kind: 'op', value: op });
      i += op.length;
      continue;
    }
    let j = i + 1;
    let depth = 0;
    while (j < text.length) {
      const d = text[j];
      if (d === '[') depth++;
      else if (d === ']') depth--;
      else if (depth === 0 && (/\s/.test(d) || OPS.some((o) => o !== '-' && text.startsWith(o, j)))) break;
      else if (depth === 0 && d === '-' && !/[a-z_0-9.]/i.test(text[j - 1])) break;
      j++;
    }
    const word = text.slice(i, j);
    if (WORD_OPS[word.toUpperCase()]) tokens.push({ kind: 'op', value: WORD_OPS[word.toUpperCase()] });
    else tokens.push({ kind: 'word', value: word });
    i = j;
  }
  return tokens;
}

// Strict, unlike model.js's num: text that is not wholly a number compares as text, not as 0.
const numberOrNaN = (v) => (typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' && !isNaN(Number(v)) ? Number(v) : NaN);

export function truthy(v) {
  if (v === undefined || v === null) return false;
  if (typeof v === 'boolean') return v;
  if (typeof v === 'number') return v !== 0 && !isNaN(v);
  const s = String(v).trim().toLowerCase();
  return !(s === '' || s === 'false' || s === '0' || s === 'null' || s === 'undefined');
}

function compare(a, op, b) {
  if (op === '===' || op === '!==') {
    const same = typeof a === typeof b && a === b;
    return op === '===' ? same : !same;
  }
  const na = numberOrNaN(a);
  const nb = numberOrNaN(b);
  const numeric = !isNaN(na) && !isNaN(nb);
  const x = numeric ? na : String(a ?? '');
  const y = numeric ? nb : String(b ?? '');
  switch (op) {
    case '==': return x === y;
    case '!=': return x !== y;
    case '<': return x < y;
    case '>': return x > y;
    case '<=': return x <= y;
    default: return x >= y;
  }
}

/** Evaluates a condition or expression; returns its value (booleans for conditions). */
export function evaluate(text, lookup) {
  const tokens = tokenize(String(text ?? ''));
  let pos = 0;
  const peek = () => tokens[pos];
  const isOp = (v) => peek() && peek().kind === 'op' && peek().value === v;

  function primary() {
    const t = tokens[pos++];
    if (!t) return { value: undefined };
    if (t.kind === 'str') return { value: t.value, literal: true };
    if (t.kind === 'op' && t.value === '(') {
      const v = orExpr();
      if (isOp(')')) pos++;
      return { value: v };
    }
    if (t.kind === 'op' && t.value === '!') return { value: !truthy(unary().value) };
    if (t.kind === 'op' && t.value === '-') return { value: -numberOrNaN(operand(unary())) };
    const word = t.value;
    const lower = word.toLowerCase();
    if (lower === 'true') return { value: true, literal: true };
    if (lower === 'false') return { value: false, literal: true };
    if (lower === 'null') return { value: null, literal: true };
    if (!isNaN(Number(word))) return { value: Number(word), literal: true };
    const found = lookup(word);
    return found.defined ? { value: found.value } : { value: undefined, name: word };
  }
  const unary = () => primary();
  // A bare unknown name in a comparison is its text; alone it is undefined (false).
  const operand = (r) => (r.name !== undefined ? r.name : r.value);
  function product() {
    let left = unary();
    while (isOp('*') || isOp('/')) {
      const op = tokens[pos++].value;
      const right = operand(unary());
      const l = numberOrNaN(operand(left));
      left = { value: op === '*' ? l * numberOrNaN(right) : l / numberOrNaN(right) };
    }
    return left;
  }
  function sum() {
    let left = product();
    while (isOp('+') || isOp('-')) {
      const op = tokens[pos++].value;
      const right = operand(product());
      const l = operand(left);
      if (op === '+' && (isNaN(numberOrNaN(l)) || isNaN(numberOrNaN(right)))) left = { value: String(l ?? '') + String(right ?? '') };
      else left = { value: op === '+' ? numberOrNaN(l) + numberOrNaN(right) : numberOrNaN(l) - numberOrNaN(right) };
    }
    return left;
  }
  function comparison() {
    const left = sum();
    const t = peek();
    if (t && t.kind === 'op' && ['===', '!==', '==', '!=', '<', '>', '<=', '>='].includes(t.value)) {
      pos++;
      const right = sum();
      return { value: compare(operand(left), t.value, operand(right)) };
    }
    return left;
  }
  function notExpr() {
    return comparison();
  }
  function andExpr() {
    let left = notExpr();
    while (isOp('&&')) {
      pos++;
      const right = notExpr();
      left = { value: truthy(left.value) && truthy(right.value) };
    }
    return left;
  }
  function orExpr() {
    let left = andExpr();
    while (isOp('||')) {
      pos++;
      const right = andExpr();
      left = { value: truthy(left.value) || truthy(right.value) };
    }
    return left.value;
  }
  return orExpr();
}
