'use strict';
// Parses generated web code and prints what the tests compare on standard output as JSON.
//   parse-web.js js <harness> <file>: the fragment in <file>, wrapped in the smallest harness that makes it a
//     complete program ("method": a method of `class Screen { … }`; "attribute": a JSX attribute text of
//     `<div …/>;`; "expression": `(…);`; "statements": the body of `function f() { … }`), parsed with acorn
//     (ECMAScript 2022, module) and acorn-jsx; prints {"strings": [every string literal's value in source order]}.
//   parse-web.js css <file>: parsed with css-tree; any error its onParseError reports fails, as do a block
//     left open or closed twice (which css-tree forgives) and a declaration or at-rule prelude that its
//     lexer does not match.
// Exits with 1 and a message on standard error when the text does not parse, and with 2 when a package is
// not installed or the call is wrong.
const fs = require('fs');

function fail(code, message) {
  process.stderr.write(message + '\n');
  process.exit(code);
}

function load(name) {
  try {
    return require(name);
  } catch (e) {
    fail(2, 'the npm package ' + name + ' is missing: run scripts/install-deps.sh');
  }
}

const harnesses = {
  method: (text) => 'class Screen {\n' + text + '\n}\n',
  attribute: (text) => '<div ' + text + '/>;\n',
  expression: (text) => '(' + text + '\n);\n',
  statements: (text) => 'function f() {\n' + text + '\n}\n',
};

function stringLiterals(node, out) {
  if (!node || typeof node.type !== 'string')
    return;
  if (node.type === 'Literal' && typeof node.value === 'string')
    out.push(node.value);
  for (const key of Object.keys(node)) {
    const value = node[key];
    if (Array.isArray(value))
      value.forEach((child) => stringLiterals(child, out));
    else if (value && typeof value === 'object' && typeof value.type === 'string')
      stringLiterals(value, out);
  }
}

const [kind, a, b] = process.argv.slice(2);
if (kind === 'js') {
  const wrap = harnesses[a];
  if (!wrap || !b)
    fail(2, 'usage: parse-web.js js method|attribute|expression|statements <file>');
  const acorn = load('acorn');
  const jsx = load('acorn-jsx');
  const source = wrap(fs.readFileSync(b, 'utf8'));
  let program;
  try {
    program = acorn.Parser.extend(jsx()).parse(source, { ecmaVersion: 2022, sourceType: 'module' });
  } catch (e) {
    fail(1, String((e && e.message) || e) + '\n--- parsed text:\n' + source);
  }
  const strings = [];
  stringLiterals(program, strings);
  process.stdout.write(JSON.stringify({ strings }));
} else if (kind === 'css') {
  if (!a)
    fail(2, 'usage: parse-web.js css <file>');
  const csstree = load('css-tree');
  const source = fs.readFileSync(a, 'utf8');
  const errors = [];
  csstree.parse(source, {
    positions: true,
    onParseError: (error) => errors.push(error.formattedMessage || error.message),
  });
  let depth = 0;
  csstree.tokenize(source, (type) => {
    if (type === csstree.tokenTypes.LeftCurlyBracket)
      depth++;
    else if (type === csstree.tokenTypes.RightCurlyBracket && --depth < 0)
      errors.push('"}" closes no block');
  });
  if (depth > 0)
    errors.push('a block is left open');
  const ast = csstree.parse(source, { positions: true });
  csstree.walk(ast, {
    enter(node) {
      let match = null;
      if (node.type === 'Declaration')
        match = csstree.lexer.matchDeclaration(node);
      else if (node.type === 'Atrule' && node.prelude)
        match = csstree.lexer.matchAtrulePrelude(node.name, node.prelude);
      if (match && match.error)
        errors.push(match.error.message);
    },
  });
  if (errors.length)
    fail(1, errors.join('\n') + '\n--- parsed text:\n' + source);
  process.stdout.write(JSON.stringify({ ok: true }));
} else {
  fail(2, 'usage: parse-web.js js <harness> <file> | css <file>');
}
