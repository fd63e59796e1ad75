// Key script tokens (the headless driver's language) as the browser key events a person's US
// keyboard would make: which physical keys go down and up, with the DevTools protocol's key
// fields. This is a second, independent reading of the script: the page turns the events back
// into BIOS key words with the table the window shares, and the pictures must agree.

const MOD = { Alt: 1, Control: 2, Meta: 4, Shift: 8 };

// Physical keys: code, key without and with Shift, Windows virtual key code.
const KEYS = new Map();
function key(code, key, shiftKey, vk, location = 0) {
  KEYS.set(code, { code, key, shiftKey: shiftKey ?? key, vk, location });
}
for (let i = 0; i < 26; ++i) {
  const c = String.fromCharCode(97 + i);
  key('Key' + c.toUpperCase(), c, c.toUpperCase(), 65 + i);
}
')!@#$%^&*('.split('').forEach((s, d) => key('Digit' + d, String(d), s, 48 + d));
[
  ['Minus', '-', '_', 189], ['Equal', '=', '+', 187], ['BracketLeft', '[', '{', 219], ['BracketRight', ']', '}', 221],
  ['Backslash', '\\', '|', 220], ['Semicolon', ';', ':', 186], ['Quote', "'", '"', 222], ['Backquote', '`', '~', 192],
  ['Comma', ',', '<', 188], ['Period', '.', '>', 190], ['Slash', '/', '?', 191],
].forEach(([c, k, s, vk]) => key(c, k, s, vk));
[
  ['Enter', 'Enter', 13], ['Escape', 'Escape', 27], ['Tab', 'Tab', 9], ['Space', ' ', 32], ['Backspace', 'Backspace', 8],
  ['ArrowUp', 'ArrowUp', 38], ['ArrowDown', 'ArrowDown', 40], ['ArrowLeft', 'ArrowLeft', 37],
  ['ArrowRight', 'ArrowRight', 39], ['Home', 'Home', 36], ['End', 'End', 35], ['PageUp', 'PageUp', 33],
  ['PageDown', 'PageDown', 34], ['Insert', 'Insert', 45], ['Delete', 'Delete', 46],
].forEach(([c, k, vk]) => key(c, k, k, vk));
for (let i = 1; i <= 12; ++i) key('F' + i, 'F' + i, 'F' + i, 111 + i);
// The keypad with Num Lock on, as the key scripts have it.
for (let d = 0; d <= 9; ++d) key('Numpad' + d, String(d), String(d), 96 + d, 3);
[
  ['NumpadDecimal', '.', 110], ['NumpadDivide', '/', 111], ['NumpadMultiply', '*', 106], ['NumpadSubtract', '-', 109],
  ['NumpadAdd', '+', 107], ['NumpadEnter', 'Enter', 13],
].forEach(([c, k, vk]) => key(c, k, k, vk, 3));
key('ShiftLeft', 'Shift', 'Shift', 16, 1);
key('ControlLeft', 'Control', 'Control', 17, 1);
key('AltLeft', 'Alt', 'Alt', 18, 1);
key('Lang1', 'HangulMode', 'HangulMode', 21);

const NAMED = {
  enter: 'Enter', esc: 'Escape', tab: 'Tab', space: 'Space', backspace: 'Backspace', up: 'ArrowUp',
  down: 'ArrowDown', left: 'ArrowLeft', right: 'ArrowRight', home: 'Home', end: 'End', pgup: 'PageUp',
  pgdn: 'PageDown', ins: 'Insert', del: 'Delete', 'kp/': 'NumpadDivide', 'kp*': 'NumpadMultiply',
  'kp-': 'NumpadSubtract', 'kp+': 'NumpadAdd', 'kp.': 'NumpadDecimal', kpenter: 'NumpadEnter', hangul: 'Lang1',
};
// F11 and F12 only for the page's own tests: key scripts have no such keys.
for (let i = 1; i <= 12; ++i) NAMED['f' + i] = 'F' + i;
for (let d = 0; d <= 9; ++d) NAMED['kp' + d] = 'Numpad' + d;

// The physical key and Shift that type a printable ASCII character on a US keyboard.
function keyForChar(c) {
  for (const k of KEYS.values()) {
    if (k.location === 3) continue;
    if (k.key === c && k.key.length === 1) return { code: k.code, shift: false };
    if (k.shiftKey === c && k.shiftKey.length === 1) return { code: k.code, shift: true };
  }
  return null;
}

function modifierBits(held) {
  let bits = 0;
  if (held.has('ShiftLeft')) bits |= MOD.Shift;
  if (held.has('ControlLeft')) bits |= MOD.Control;
  if (held.has('AltLeft')) bits |= MOD.Alt;
  return bits;
}

function keyEvent(type, code, held) {
  const k = KEYS.get(code);
  const modifiers = modifierBits(held);
  const shifted = held.has('ShiftLeft');
  const value = shifted ? k.shiftKey : k.key;
  const event = {
    type,
    code,
    key: value,
    windowsVirtualKeyCode: k.vk,
    nativeVirtualKeyCode: k.vk,
    modifiers,
    location: k.location,
  };
  // A printable key without Ctrl or Alt also types its text.
  if (type === 'keyDown' && value.length === 1 && !(modifiers & (MOD.Control | MOD.Alt))) {
    event.text = value;
    event.unmodifiedText = k.key;
  } else if (type === 'keyDown') {
    event.type = 'rawKeyDown';
  }
  return event;
}

// Presses code with the modifiers held around it: the events in order.
function press(code, modifiers) {
  const out = [];
  const held = new Set();
  for (const m of modifiers) {
    out.push(keyEvent('keyDown', m, held));
    held.add(m);
  }
  out.push(keyEvent('keyDown', code, held), keyEvent('keyUp', code, held));
  for (const m of [...modifiers].reverse()) {
    held.delete(m);
    out.push(keyEvent('keyUp', m, held));
  }
  return out;
}

// The events of one token; null for a token this reading does not know.
export function tokenEvents(token) {
  let rest = token;
  const modifiers = [];
  for (let more = true; more; ) {
    more = false;
    for (const [prefix, code] of [['shift-', 'ShiftLeft'], ['ctrl-', 'ControlLeft'], ['alt-', 'AltLeft']]) {
      if (rest.length > prefix.length && rest.toLowerCase().startsWith(prefix)) {
        rest = rest.slice(prefix.length);
        if (!modifiers.includes(code)) modifiers.push(code);
        more = true;
      }
    }
  }
  // Alt with keypad digits: the digits go down and up while Alt is held.
  const altCode = /^kp([0-9]+)$/i.exec(rest);
  if (altCode && modifiers.length === 1 && modifiers[0] === 'AltLeft') {
    const held = new Set(['AltLeft']);
    const out = [keyEvent('keyDown', 'AltLeft', new Set())];
    for (const d of altCode[1]) out.push(keyEvent('keyDown', 'Numpad' + d, held), keyEvent('keyUp', 'Numpad' + d, held));
    out.push(keyEvent('keyUp', 'AltLeft', new Set()));
    return out;
  }
  const named = NAMED[rest.toLowerCase()];
  if (named) return press(named, modifiers);
  if (rest.length === 1) {
    let c = rest;
    if (modifiers.includes('ControlLeft') || modifiers.includes('AltLeft')) c = c.toLowerCase();
    const k = keyForChar(c);
    if (!k) return null;
    if (k.shift && !modifiers.includes('ShiftLeft')) modifiers.unshift('ShiftLeft');
    return press(k.code, modifiers);
  }
  return null;
}

// A key script as steps: {events} for keys, {snap: NAME} for pictures. Quoted text types its
// characters; # starts a comment line.
export function scriptSteps(script) {
  const steps = [];
  for (const line of script.split('\n')) {
    const trimmed = line.trim();
    if (trimmed.startsWith('#')) continue;
    const tokens = trimmed.match(/"(?:[^"\\]|\\.)*"|\S+/g) || [];
    for (const token of tokens) {
      if (token.startsWith('"')) {
        for (const c of token.slice(1, -1).replace(/\\(.)/g, '$1')) {
          const events = tokenEvents(c === ' ' ? 'Space' : c);
          if (!events) throw new Error('no key types ' + JSON.stringify(c));
          steps.push({ token: c, events });
        }
      } else if (token.startsWith('snap:')) {
        steps.push({ snap: token.slice(5) });
      } else {
        const events = tokenEvents(token);
        if (!events) throw new Error('unknown key token ' + token);
        steps.push({ token, events });
      }
    }
  }
  return steps;
}
