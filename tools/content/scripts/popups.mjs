// Writes the templates of the popups beside the game into assets/Resources/~PREFABS/: the consent
// dialog and popup ("GDPR_dialog", "GDPR"), the rate popup ("RatePopup"), the more-games button,
// popup and list entry ("MoreGamesMenuButton", "MoreGamesPopup", "MoreGamesButton"), the
// level-complete popups' double-coins button ("MultiplyCoins"), the language chooser and its buttons
// ("LanguagePopup", "Language"), the cloud copy's offer and menu button ("SavePopup", "GP_button")
// and the gallery ("Gallery"). They use the sprites of ui.mjs and
// the palette; texts come from the content's UI texts through LocalizedText keys.
//
// Usage: node scripts/popups.mjs ASSETS_DIR
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const toolDir = path.resolve(here, '..');
const assets = path.resolve(process.argv[2] ?? path.join(toolDir, '..', '..', 'assets'));
const outDir = path.join(assets, 'Resources', '~PREFABS');
const P = JSON.parse(fs.readFileSync(path.join(toolDir, 'data', 'palette.json'), 'utf8'));

// UI text keys (ElementType) used here.
const K = {
  confirm: 28, gdpr_consent_button: 19, personalized_ads_button: 20, ads_dialog: 21, yes: 22, no: 23,
  gdpr_dialog1: 26, gdpr_dialog2: 27, rate_text: 15, rate: 16, never: 17, later: 18, more_games_button: 46,
  progress_header: 24, want_to_load: 25,
};
const FONT = 'Fonts/DejaVuSans-Bold';
const SHADOW = '#00000040';

const rect = (x, y, w, h, anchor = [0.5, 0.5], pivot) => ({ anchor, ...(pivot ? { pivot } : {}), pos: [x, y], size: [w, h] });
const stretch = () => ({ stretch: true });
const node = (name, r, components = [], children = [], active = true) =>
  ({ name, ...(active ? {} : { active: false }), rect: r, components, ...(children.length ? { children } : {}) });
const image = (sprite, color = '#FFFFFF', raycastTarget = false) => ({ type: 'Image', color, sprite, raycastTarget });
const button = () => ({ type: 'Button' });
const text = (value, size, color, { align = 4, wrap = false, min = Math.round(size * 0.55), spacing } = {}) => ({
  type: 'Text', text: value, font: FONT, fontSize: size, color, alignment: align, raycastTarget: false,
  bestFit: true, minSize: min, maxSize: size, wrap, ...(spacing ? { lineSpacing: spacing } : {}),
});
const localized = (key, upper = false) => ({ type: 'LocalizedText', key, ...(upper ? { isToUpperNeeded: true } : {}) });
const pop = () => ({
  type: 'Animation', playAutomatically: true, clip: 'Pop',
  // Scale only: the choice buttons' highlight is their image's exact colour, which an alpha curve
  // would change under them.
  clips: [{ name: 'Pop', wrap: 'once', curves: [{ property: 'scale', ease: 'outBack', keys: [[0, [0.8, 0.8]], [0.3, [1, 1]]] }] }],
});
const pulse = () => ({
  type: 'Animation', playAutomatically: true, clip: 'Pulse',
  clips: [{ name: 'Pulse', wrap: 'pingPong', curves: [{ property: 'scale', ease: 'inOutSine', keys: [[0, [1, 1]], [0.9, [1.045, 1.045]]] }] }],
});
const dimRoot = (name, components, children) => node(name, stretch(), [image('UI/dim', '#FFFFFF', true), ...components], children);

// A label with a soft drop shadow: the shadow text and its face above it.
function shadowLabel(name, r, size, key, { upper = true, color = '#FFFFFF', value = '' } = {}) {
  const loc = key === undefined ? [] : [localized(key, upper)];
  return node(name, r, [text(value, size, SHADOW), ...loc], [node('Face', { stretch: true, pos: [0, 6] }, [text(value, size, color), ...loc])]);
}
// A wide button with a label (and an icon at its left when given).
function wideButton(name, r, sprite, key, { icon, size = 56, labelColor = '#FFFFFF', shadow = true, upper = true } = {}) {
  const [w, h] = r.size;
  const children = [];
  let labelX = 0, labelW = w - 80;
  if (icon) {
    children.push(node('Icon', rect(-w / 2 + 30 + h * 0.3, 6, h * 0.55, h * 0.55), [image(icon)]));
    labelX = h * 0.3;
    labelW = w - h * 0.6 - 100;
  }
  const labelRect = rect(labelX, 6, labelW, h * 0.62);
  children.push(shadow ? shadowLabel('Text', labelRect, size, key, { upper, color: labelColor })
    : node('Text', labelRect, [text('', size, labelColor), localized(key, upper)]));
  return node(name, r, [image(sprite, '#FFFFFF', true), button()], children);
}
const roundButton = (name, r, sprite, icon) =>
  node(name, r, [image(sprite, '#FFFFFF', true), button()], [node('Icon', { anchor: [0.5, 0.55], size: [r.size[0] * 0.53, r.size[1] * 0.53] }, [image(icon)])]);
const badge = (y, sprite, icon) => node('Badge', rect(0, y, 200, 200), [image(sprite)], [node('Icon', rect(0, 8, 110, 110), [image(icon)])]);
const paragraph = (name, r, key, size = 44, color = P.text) => node(name, r, [text('', size, color, { wrap: true, min: 26, spacing: 1.05 }), localized(key)]);
const flip = (from, to) => ({
  length: 0.5,
  curves: [
    { path: from, property: 'scale', ease: 'inQuad', keys: [[0, [1, 1]], [0.25, [0, 1]]] },
    { path: to, property: 'scale', ease: 'outQuad', keys: [[0, [0, 1]], [0.25, [0, 1]], [0.5, [1, 1]]] },
  ],
});

// The choice between personalised (yes) and non-personalised (no) ads; the game highlights one.
const choiceRow = (y) => node('Choice', rect(0, y, 760, 150), [], [
  wideButton('Yes', rect(-190, 0, 350, 140), 'UI/button_white', K.yes, { size: 54, labelColor: P.text, shadow: false }),
  wideButton('No', rect(190, 0, 350, 140), 'UI/button_white', K.no, { size: 54, labelColor: P.text, shadow: false }),
]);
const title = (y) => node('Title', rect(0, y, 780, 100), [text('', 62, P.text), localized(K.gdpr_consent_button, true)]);

const templates = {};

templates.GDPR_dialog = dimRoot('GDPR_dialog', [
  { type: 'GDPRdialog', confirm: 'Panel/Confirm', yes: 'Panel/First/Choice/Yes', no: 'Panel/First/Choice/No', more: 'Panel/Second' },
  { type: 'Animator', controller: {
    parameters: { confirmed: false },
    states: [{ name: 'Idle' }, { name: 'Second', clip: flip('Panel/First', 'Panel/Second') }],
    defaultState: 'Idle',
    transitions: [{ from: 'Idle', to: 'Second', when: { confirmed: true } }],
  } },
], [
  node('Panel', rect(0, -20, 900, 1240), [image('UI/panel', '#FFFFFF', true), pop()], [
    badge(600, 'UI/button_round_secondary', 'UI/icon_shield'),
    title(430),
    node('First', rect(0, 40, 900, 700), [], [
      paragraph('About', rect(0, 200, 780, 280), K.gdpr_dialog1),
      paragraph('Question', rect(0, -40, 780, 170), K.ads_dialog, 44, P.secondary),
      choiceRow(-250),
    ]),
    node('Second', { ...rect(0, 40, 900, 700), scale: [0, 1] }, [], [
      badge(150, 'UI/button_round_success', 'UI/icon_check'),
      paragraph('Later', rect(0, -120, 760, 240), K.gdpr_dialog2, 50),
    ]),
    { ...wideButton('Confirm', rect(0, -460, 600, 170), 'UI/button_success', K.confirm, { size: 64 }), components: [image('UI/button_success', '#FFFFFF', true), button(), pulse()] },
  ]),
]);

templates.GDPR = dimRoot('GDPR', [
  { type: 'GDPRpopup', consent: 'Panel/Front', ads: 'Panel/Front/Ads', yes: 'Panel/Choices/Choice/Yes', no: 'Panel/Choices/Choice/No', back: 'Panel/Back' },
  { type: 'Animator', controller: {
    states: [{ name: 'Idle' }, { name: 'AdsConsentFlip', clip: flip('Panel/Front', 'Panel/Choices') }],
    defaultState: 'Idle',
  } },
], [
  node('Panel', rect(0, -20, 900, 1080), [image('UI/panel', '#FFFFFF', true), pop()], [
    badge(520, 'UI/button_round_secondary', 'UI/icon_shield'),
    title(350),
    node('Front', rect(0, -60, 900, 760), [], [
      paragraph('About', rect(0, 180, 780, 300), K.gdpr_dialog1),
      wideButton('Ads', rect(0, -150, 720, 170), 'UI/button_primary', K.personalized_ads_button, { size: 50 }),
    ]),
    node('Choices', { ...rect(0, -60, 900, 760), scale: [0, 1] }, [], [
      paragraph('Question', rect(0, 210, 780, 200), K.ads_dialog, 46, P.secondary),
      choiceRow(0),
      paragraph('Note', rect(0, -220, 760, 170), K.gdpr_dialog2, 38, shadeText()),
    ]),
    roundButton('Back', { anchor: [1, 1], pos: [-30, -30], size: [120, 120] }, 'UI/button_round_danger', 'UI/icon_close'),
  ]),
]);

function shadeText() { return '#8C879A'; }

const stars = node('Stars', rect(0, 250, 640, 130), [], [-240, -120, 0, 120, 240].map((x, i) =>
  node(`Star${i}`, rect(x, i === 2 ? 12 : i % 2 ? 4 : -8, i === 2 ? 130 : 110, i === 2 ? 130 : 110), [image('UI/star'), {
    type: 'Animation', playAutomatically: true, clip: 'Twinkle',
    clips: [{ name: 'Twinkle', wrap: 'pingPong', curves: [{ property: 'scale', ease: 'inOutSine', keys: [[0, [1, 1]], [0.6 + i * 0.1, [1.12, 1.12]]] }] }],
  }])));
templates.RatePopup = dimRoot('RatePopup', [{ type: 'RatePopup', later: 'Panel/Later', never: 'Panel/Never', rate: 'Panel/Rate' }], [
  node('Panel', rect(0, -60, 900, 1000), [image('UI/panel', '#FFFFFF', true), pop()], [
    node('Character', rect(0, 560, 360, 360), [image('Menus/winman'), {
      type: 'Animation', playAutomatically: true, clip: 'Bob',
      clips: [{ name: 'Bob', wrap: 'pingPong', curves: [{ property: 'rotation', ease: 'inOutQuad', keys: [[0, -5], [1.4, 5]] }] }],
    }]),
    stars,
    paragraph('Text', rect(0, 60, 780, 230), K.rate_text, 54),
    node('Rate', rect(0, -170, 680, 180), [image('UI/button_success', '#FFFFFF', true), button(), pulse()], [
      node('Icon', rect(-255, 8, 90, 90), [image('UI/icon_star')]),
      shadowLabel('Text', rect(-45, 8, 250, 110), 64, K.rate),
      node('Reward', rect(215, 8, 190, 96), [image('UI/panel', '#00000030')], [
        node('Coin', rect(-58, 2, 70, 70), [image('UI/coin')]),
        node('Amount', rect(32, 2, 110, 70), [text('+1000', 40, '#FFFFFF')]),
      ]),
    ]),
    wideButton('Later', rect(-180, -380, 330, 130), 'UI/button_white', K.later, { size: 46, labelColor: P.text, shadow: false }),
    wideButton('Never', rect(180, -380, 330, 130), 'UI/button_white', K.never, { size: 46, labelColor: shadeText(), shadow: false }),
  ]),
]);

templates.MoreGamesMenuButton = node('MoreGamesMenuButton', rect(0, 0, 560, 96), [
  image('UI/button_secondary', '#FFFFFF', true), button(), { type: 'MoreGamesButton', popupTemplate: 'MoreGamesPopup' },
], [
  node('Icon', rect(-200, 5, 64, 64), [image('UI/icon_games')]),
  shadowLabel('Text', rect(40, 5, 360, 80), 44, K.more_games_button),
]);

templates.MoreGamesPopup = dimRoot('MoreGamesPopup', [{ type: 'MoreGamesPopup', closeButton: 'Close' }], [
  node('Panel', rect(0, -20, 960, 1200), [image('UI/panel', '#FFFFFF', true), pop()], [
    node('Ribbon', rect(0, 590, 720, 150), [image('UI/panel_header')], [shadowLabel('Header', rect(0, 8, 640, 110), 64, K.more_games_button)]),
  ]),
  node('Scroll View', rect(0, -60, 880, 1000), [{ type: 'ScrollRect', content: 'Scroll View/Viewport/Content', viewport: 'Scroll View/Viewport', movementType: 1 }], [
    node('Viewport', stretch(), [image('UI/dim', '#FFFFFF00', true), { type: 'RectMask' }], [
      node('Content', { anchorMin: [0, 0], anchorMax: [1, 1], pivot: [0.5, 1], pos: [0, 0], size: [0, 0] }, [{
        type: 'VerticalLayoutGroup', spacing: 40, padding: [0, 0, 20, 20], childAlignment: 1,
        childControlWidth: false, childControlHeight: false, childForceExpandWidth: false, childForceExpandHeight: false,
      }]),
    ]),
  ]),
  roundButton('Close', rect(450, 560, 120, 120), 'UI/button_round_danger', 'UI/icon_close'),
]);

templates.MoreGamesButton = node('MoreGamesButton', rect(0, 0, 840, 200), [image('UI/panel_cream', '#FFFFFF', true), button()], [
  node('Image', rect(-320, 4, 160, 160), [image('UI/game_junior')]),
  node('Text1', rect(60, 44, 500, 70), [text('', 48, P.text, { align: 3 })]),
  node('Text2', rect(60, -34, 500, 96), [text('', 32, shadeText(), { align: 3, wrap: true, min: 24 })]),
  node('Go', rect(360, 4, 80, 80), [image('UI/button_round_primary')], [node('Icon', { anchor: [0.5, 0.55], size: [44, 44] }, [image('UI/icon_next')])]),
]);

// White, so that it shows on the full popup's background of any level colour.
templates.MultiplyCoins = node('MultiplyCoins', rect(0, 0, 500, 130), [
  image('UI/button_white', '#FFFFFF', true), button(), { type: 'MultiplyCoinsButton', multiplayer: 'Label' }, pulse(),
], [
  node('Icon', rect(-165, 6, 80, 80), [image('UI/icon_video', P.secondary)]),
  node('Label', rect(5, 6, 180, 90), [text('2X', 66, P.text, { min: 36 })]),
  node('Coin', rect(160, 6, 84, 84), [image('UI/coin')]),
]);

// The language chooser: a 2-column grid of flags, each named below; the system's language wears a tick.
templates.LanguagePopup = dimRoot('LanguagePopup', [{ type: 'LanguagePopup', field: 'Panel/Field', closeButton: 'Panel/Close' }], [
  node('Panel', rect(0, -20, 900, 1160), [image('UI/panel', '#FFFFFF', true), pop()], [
    node('Ribbon', rect(0, 560, 600, 150), [image('UI/panel_header')], [shadowLabel('Header', rect(0, 8, 520, 110), 72, undefined, { value: 'Aa' })]),
    node('Field', rect(0, -40, 780, 900), [{
      type: 'GridLayoutGroup', cellSize: [340, 380], spacing: [60, 40], childAlignment: 4, constraint: 1, constraintCount: 2,
    }]),
    roundButton('Close', { anchor: [1, 1], pos: [-30, -30], size: [120, 120] }, 'UI/button_round_danger', 'UI/icon_close'),
  ]),
]);

// One language: the flag (the button's own image) above a plate with the language's name.
templates.Language = node('Language', rect(0, 0, 340, 380), [image('UI/dim', '#FFFFFF00', true), button()], [
  node('Card', rect(0, 0, 340, 380), [image('UI/panel_cream')]),
  node('Flag', rect(0, 45, 250, 250), [image('UI/dim', '#FFFFFF')]),
  node('Text', rect(0, -125, 300, 80), [text('', 50, P.text)]),
  node('Mark', rect(130, 150, 90, 90), [image('UI/button_round_success')], [node('Icon', { anchor: [0.5, 0.55], size: [50, 50] }, [image('UI/icon_check')])], false),
]);

// The cloud copy's offer: its coins and its categories with their levels, Yes takes it, No keeps the
// progress on this device. The game appends one line per category to "Info".
templates.SavePopup = dimRoot('SavePopup', [{ type: 'SavePopup', coins: 'Panel/Coins/Amount', info: 'Panel/List/Info', yes: 'Panel/Yes', no: 'Panel/No' }], [
  node('Panel', rect(0, -20, 900, 1180), [image('UI/panel', '#FFFFFF', true), pop()], [
    badge(570, 'UI/button_round_secondary', 'UI/icon_cloud'),
    node('Title', rect(0, 400, 780, 100), [text('', 62, P.text), localized(K.progress_header, true)]),
    paragraph('Question', rect(0, 265, 760, 150), K.want_to_load, 42, shadeText()),
    node('Coins', rect(0, 120, 360, 110), [image('UI/panel_cream')], [
      node('Coin', rect(-110, 4, 80, 80), [image('UI/coin')]),
      node('Amount', rect(40, 4, 200, 80), [text('0', 56, P.text)]),
    ]),
    node('List', rect(0, -150, 720, 380), [image('UI/panel_cream')], [
      node('Info', rect(0, 0, 640, 340), [text('', 44, P.text, { wrap: true, min: 22, spacing: 1.1 })]),
    ]),
    wideButton('Yes', rect(-190, -460, 350, 150), 'UI/button_success', K.yes, { size: 58 }),
    wideButton('No', rect(190, -460, 350, 150), 'UI/button_white', K.no, { size: 58, labelColor: P.text, shadow: false }),
  ]),
]);

// The start menu's cloud button: faded and breathing until the cloud copy is reachable.
templates.GP_button = node('GP_button', { anchor: [0, 1], pos: [100, -100], size: [130, 130] }, [
  image('UI/button_round_secondary', '#FFFFFF80', true), button(), { type: 'GpSavesButton' },
  { type: 'Animation', playAutomatically: true, clip: 'Waiting',
    clips: [{ name: 'Waiting', wrap: 'pingPong', curves: [{ property: 'scale', ease: 'inOutSine', keys: [[0, [1, 1]], [0.8, [0.92, 0.92]]] }] }] },
], [node('Icon', { anchor: [0.5, 0.55], size: [84, 84] }, [image('UI/icon_cloud')])]);

// The gallery of a finished category: one solved level at a time on a card (tinted orange by the game
// for a level lost in choose-an-answer mode) with its picture, number, answer, coins and clue.
templates.Gallery = node('Gallery', stretch(), [
  image('UI/dim', '#FFFFFF', true),
  { type: 'Gallery', back: 'Back', arrowRight: 'Right', arrowLeft: 'Left', image: 'Card/Picture/Image', textArea: 'Card/Picture/Clue',
    directory: 'Ribbon/Header', task: 'Card/Task', reward: 'Card/Reward/Amount', number: 'Card/Number/Text' },
], [
  node('Ribbon', rect(0, 790, 760, 160), [image('UI/panel_header')], [node('Header', rect(0, 8, 680, 110), [text('', 72, '#FFFFFF')])]),
  roundButton('Back', rect(-440, 790, 140, 140), 'UI/button_round_danger', 'UI/icon_back'),
  node('Card', rect(0, -20, 920, 1300), [image('UI/panel'), pop()], [
    node('Picture', rect(0, 170, 800, 800), [image('UI/panel_cream')], [
      node('Image', rect(0, 0, 720, 720), [image('UI/dim', '#FFFFFF')]),
      node('Clue', { anchor: [0.5, 0], pivot: [0.5, 0], pos: [0, 24], size: [740, 170] }, [image('UI/clue', '#FFFFFFF0')], [
        node('Text', rect(0, 0, 680, 140), [text('', 42, P.text, { wrap: true, min: 22, spacing: 1.05 })]),
      ], false),
    ]),
    node('Number', rect(-390, 570, 150, 150), [image('UI/button_round_secondary')], [node('Text', rect(0, 6, 110, 90), [text('1', 60, '#FFFFFF')])]),
    node('Task', rect(0, -345, 820, 130), [text('', 84, P.text, { min: 40 })]),
    node('Reward', rect(0, -505, 330, 120), [image('UI/panel_cream')], [
      node('Coin', rect(-105, 4, 84, 84), [image('UI/coin')]),
      node('Amount', rect(40, 4, 200, 90), [text('+10', 60, P.text)]),
    ]),
  ]),
  roundButton('Left', rect(-300, -790, 170, 170), 'UI/button_round_secondary', 'UI/icon_back'),
  roundButton('Right', rect(300, -790, 170, 170), 'UI/button_round_secondary', 'UI/icon_next'),
]);

fs.mkdirSync(outDir, { recursive: true });
for (const [name, tree] of Object.entries(templates))
  fs.writeFileSync(path.join(outDir, `${name}.json`), `${JSON.stringify(tree, null, 2)}\n`);
console.log(`popups: ${Object.keys(templates).length} templates`);
