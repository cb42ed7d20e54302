// Generates the lunar months of 1900..2056 as the official Chinese calendar has them:
//   src/app/logic/data/lunar_months.inc  the month-length words and the leap-month table
//   tests/app/data/lunar_months.inc      every month (lunar 1899-12 to 2056-12) with its first
//                                        calendar day and length, which the tests walk
//   src/app/logic/data/calendar_lunar.inc  the perpetual calendar's word per lunar year
//                                        1900..2100 (its own encoding, see calendarWords)
//   tests/app/data/lunar_months_2057.inc the reference list continued, lunar 2057-1 to 2100-12
//
// Both calendars are built from the same months, so the status bar and the perpetual calendar
// never disagree on a lunar date.
//
// Not part of the build. The months come from the npm package lunar-javascript (version 1.7.7
// was used), whose new moons and leap months follow the published calendar, including the
// years where the new moon falls within minutes of midnight in China. Run:
//   mkdir -p /tmp/lunargen && cd /tmp/lunargen && npm install lunar-javascript@1.7.7
//   node <repo>/src/app/logic/data/gen_lunar_months.mjs      (from /tmp/lunargen)
//
// It also reads solar_terms.inc (made by gen_solar_terms.cpp) and
// - reports on stderr every term of the table whose day differs from the package's terms;
// - fails when a leap month holds a principal term (大寒, 雨水, ... 冬至) by that table: the
//   leap month is by definition the one without, so the two tables would contradict each other.

import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(path.join(process.cwd(), 'package.json'));
const { LunarYear, Solar } = require('lunar-javascript');

const FirstYear = 1900;
const LastYear = 2056;
// The perpetual calendar reaches further than the status bar's tables.
const CalendarLastYear = 2100;
const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '../../../..');

const TermNames = ['小寒', '大寒', '立春', '雨水', '惊蛰', '春分', '清明', '谷雨', '立夏', '小满', '芒种', '夏至',
                   '小暑', '大暑', '立秋', '处暑', '白露', '秋分', '寒露', '霜降', '立冬', '小雪', '大雪', '冬至'];

const ymd = (s) => ({ y: s.getYear(), m: s.getMonth(), d: s.getDay() });
// Leading blanks, not zeros: 08 would be an octal literal in C++.
const pad = (n) => String(n).padStart(2, ' ');

// Every month from lunar 1899-12 (it starts on 1900-01-01) to CalendarLastYear-12, in order.
function months() {
    const out = [];
    for (let y = FirstYear - 1; y <= CalendarLastYear; ++y) {
        for (const m of LunarYear.fromYear(y).getMonthsInYear()) {
            const start = Solar.fromJulianDay(m.getFirstJulianDay());
            if (y === FirstYear - 1 && m.getMonth() !== 12)
                continue;
            out.push({ year: y, month: Math.abs(m.getMonth()), leap: m.isLeap(), days: m.getDayCount(),
                       start: ymd(start) });
        }
    }
    return out;
}

function fail(text) {
    console.error(text);
    process.exit(1);
}

// Bytes of the solar-term table: one per calendar month from January 1900 to December of its
// last year, which is at least the perpetual calendar's.
function readTermTable() {
    const inc = fs.readFileSync(path.join(here, 'solar_terms.inc'), 'utf8');
    const body = inc.slice(inc.indexOf('SolarTermTable['));
    const bytes = [...body.matchAll(/0x([0-9A-Fa-f]{2})\b/g)].map((x) => parseInt(x[1], 16));
    if (bytes.length % 12 !== 0 || bytes.length < (CalendarLastYear - FirstYear + 1) * 12)
        fail(`solar_terms.inc: ${bytes.length} bytes`);
    return bytes;
}

const termLastYear = (table) => FirstYear + table.length / 12 - 1;

// Index into TermNames of the term the table puts on a day, or -1.
function termOn(table, date) {
    if (date.y < FirstYear || date.y > termLastYear(table))
        return -1;
    const b = table[(date.y - FirstYear) * 12 + date.m - 1];
    if (date.d === 15 - (b >> 4))
        return 2 * date.m - 2;
    if (date.d === 15 + (b & 15))
        return 2 * date.m - 1;
    return -1;
}

function compareTerms(table) {
    let differences = 0;
    for (let y = FirstYear; y <= termLastYear(table); ++y) {
        // The year's list starts with 大雪 and 冬至 of the year before.
        const jds = LunarYear.fromYear(y).getJieQiJulianDays();
        for (let k = 0; k < 24; ++k) {
            const s = Solar.fromJulianDay(jds[k + 2]);
            const d = ymd(s);
            if (d.y !== y || d.m !== Math.floor(k / 2) + 1)
                fail(`${TermNames[k]} ${y} falls on ${s.toYmdHms()}`);
            if (termOn(table, d) !== k) {
                ++differences;
                console.error(`${TermNames[k]} ${y}: the table differs from ${s.toYmdHms()} (UTC+8)`);
            }
        }
    }
    console.error(`solar terms differing from lunar-javascript: ${differences}`);
}

function checkLeapMonths(list, table) {
    for (const m of list.filter((x) => x.leap)) {
        const first = Date.UTC(m.start.y, m.start.m - 1, m.start.d);
        for (let i = 0; i < m.days; ++i) {
            const t = new Date(first + i * 86400000);
            const k = termOn(table, { y: t.getUTCFullYear(), m: t.getUTCMonth() + 1, d: t.getUTCDate() });
            if (k % 2 === 1)
                fail(`leap month ${m.month} of ${m.year} holds ${TermNames[k]} on ${t.toISOString().slice(0, 10)}`);
        }
    }
}

function monthTables(list) {
    const words = [];
    const leaps = [];
    for (let y = FirstYear; y <= LastYear; ++y) {
        const ofYear = list.filter((x) => x.year === y);
        let word = 0;
        let bit = 15;
        let leap = 0;
        for (const m of ofYear) {
            if (m.days === 30)
                word |= 1 << bit;
            if (m.leap)
                leap = m.month;
            --bit;
        }
        if (ofYear.length < 12 || ofYear[0].month !== 1 || ofYear[ofYear.length - 1].month !== 12)
            fail(`lunar year ${y} incomplete`);
        words.push(word);
        leaps.push(leap);
    }
    if (leaps[leaps.length - 1] !== 0)
        fail(`lunar ${LastYear} has a leap month the table cannot hold`);

    const hex = (n, w) => '0x' + n.toString(16).toUpperCase().padStart(w, '0');
    let out = '// Generated by gen_lunar_months.mjs from lunar-javascript. Do not edit by hand: change the\n' +
              '// generator and run it again.\n\n' +
              '// One word per lunar year 1900..2056: bit 15 is month 1, a leap month\'s bit follows the\n' +
              '// bit of the month it repeats; set = 30 days, clear = 29.\n' +
              `const uint16_t LunarMonthWords[${words.length}] = {`;
    words.forEach((w, i) => { out += (i % 10 === 0 ? '\n    ' : ' ') + hex(w, 4) + ','; });
    out += '\n};\n\n// Leap month of each lunar year 1900..2055, two years to a byte (even offset high).\n' +
           `const uint8_t LeapMonthTable[${(leaps.length - 1) / 2}] = {`;
    for (let i = 0; i + 1 < leaps.length; i += 2)
        out += ((i / 2) % 12 === 0 ? '\n    ' : ' ') + hex((leaps[i] << 4) | leaps[i + 1], 2) + ',';
    return out + '\n};\n';
}

// The perpetual calendar's words: bits 15..4 months 1..12 (set = 30 days), bits 3..0 the leap
// month (0 none); a leap month's length sits in the next year's bits 3..0, 15 meaning 30 days,
// so that year must have no leap month of its own.
function calendarWords(list) {
    const words = [];
    for (let y = FirstYear; y <= CalendarLastYear; ++y) {
        const ofYear = list.filter((x) => x.year === y);
        let word = 0;
        for (const m of ofYear)
            if (!m.leap && m.days === 30)
                word |= 1 << (16 - m.month);
        const leap = ofYear.find((x) => x.leap);
        if (leap)
            word |= leap.month;
        words.push(word);
    }
    for (let y = FirstYear; y <= CalendarLastYear; ++y) {
        const leap = list.find((x) => x.year === y && x.leap);
        if (!leap || leap.days === 29)
            continue;
        const i = y - FirstYear + 1;
        if (i >= words.length || (words[i] & 15) !== 0)
            fail(`the 30-day leap month of ${y} cannot be stored in the next year's word`);
        words[i] |= 15;
    }
    const hex = (n) => '0x' + n.toString(16).toUpperCase().padStart(4, '0');
    let out = '// Generated by gen_lunar_months.mjs from lunar-javascript. Do not edit by hand: change the\n' +
              '// generator and run it again.\n\n' +
              `// One word per lunar year ${FirstYear}..${CalendarLastYear}: bits 15..4 months 1..12 (set = 30 days), bits\n` +
              '// 3..0 the leap month; 15 there means no leap month but a 30-day one in the year before.\n' +
              `const uint16_t CalendarLunarWords[${words.length}] = {`;
    words.forEach((w, i) => { out += (i % 10 === 0 ? '\n    ' : ' ') + hex(w) + ','; });
    return out + '\n};\n';
}

function referenceList(list, from, to) {
    let out = '// Generated by src/app/logic/data/gen_lunar_months.mjs from lunar-javascript: every lunar\n' +
              `// month from ${from} to ${to} with its first calendar day and its length.\n` +
              '// {lunar year, month, leap, first day (year, month, day), days}\n';
    for (const m of list)
        out += `{${m.year}, ${pad(m.month)}, ${m.leap ? 'true ' : 'false'}, ${m.start.y}, ${pad(m.start.m)}, ` +
               `${pad(m.start.d)}, ${m.days}},\n`;
    return out;
}

const all = months();
const list = all.filter((x) => x.year <= LastYear);
const later = all.filter((x) => x.year > LastYear);
const table = readTermTable();
compareTerms(table);
checkLeapMonths(all, table);
fs.writeFileSync(path.join(here, 'lunar_months.inc'), monthTables(list));
fs.writeFileSync(path.join(here, 'calendar_lunar.inc'), calendarWords(all));
fs.mkdirSync(path.join(repo, 'tests/app/data'), { recursive: true });
fs.writeFileSync(path.join(repo, 'tests/app/data/lunar_months.inc'), referenceList(list, '1899-12', `${LastYear}-12`));
fs.writeFileSync(path.join(repo, 'tests/app/data/lunar_months_2057.inc'),
                 referenceList(later, `${LastYear + 1}-1`, `${CalendarLastYear}-12`));
console.error(`${all.length} months written`);
