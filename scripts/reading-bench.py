#!/usr/bin/env python3
"""How well a reader we did not write (Tesseract OCR) reads text drawn in the Korean fonts.

  reading-bench.py [--build DIR] [--ways plain,hamming,...] [--jobs N]
      The whole benchmark: every shipped Korean font against its source, imports of Nanum
      Gothic and Un Dotum in each form, and for each way of making a loose source legible
      (VEK_FONTGEN_LOOSE) the Baekmuk fonts and the imports made so. Prints, per font and
      text, the share of syllables read right in the source and in the font. The fonts of the
      composed-glyph form also read words full of ㅜ with a final ㄴ (reading-nieun.txt: 운 문
      분 준 군 눈 둔, where that form's two final sets are tightest).
  reading-bench.py read FONT TEXT [SHEET-OPTIONS...]
      One reading: prints "RIGHT TOTAL PERCENT" for TEXT (a file) drawn in FONT.
  reading-bench.py misread [--top N] [--only BATANG,...] [--fonts DIR] [--list N]
      The reader's misread list of each Baekmuk font: the KS X 1001 syllables (all 2,350, or
      the N most frequent), each standing alone, that Tesseract reads wrong in the font and
      right in its source, in both of two layouts; with what each was read as and their share
      of running prose.

A text is drawn by `fontgen sheet FONT --text ... --plain` at 16 pixels a syllable, in lines
of 23, 30 and 37 characters, each then enlarged smoothly (ImageMagick, triangle filter) to 2 and 3 times, as
Tesseract reads pixel fonts drawn with hard square pixels badly (a source font read 71-97 % at
zoom 2-4 without smoothing, 95-99 % with it); each enlargement is read with
`tesseract -l kor --psm 6` (one block of text), one thread (OMP_THREAD_LIMIT=1: the same
answer each time), and the six readings' shares are averaged. The reading and the text are
reduced to their Hangul syllables and aligned by edit distance; a syllable is read right when
the alignment pairs it with the same syllable.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, 'tests', 'fonts', 'data')
SCALES = (200, 300)
# Lines of 23, 30 and 37 characters: the reader's slips depend on where words fall, so each
# text is read in three layouts (READING_PER_LINE=30 reads one).
PER_LINES = tuple(int(n) for n in os.environ.get('READING_PER_LINE', '23,30,37').split(','))
# ImageMagick and Tesseract on one thread each: the readings run many at a time, and OpenMP's
# threads of each one, spinning at their barriers, starve the others on a loaded machine.
ONE_THREAD = dict(os.environ, OMP_THREAD_LIMIT='1', MAGICK_THREAD_LIMIT='1')
UNIFONT = '/usr/share/unifont/unifont.hex'
BAEKMUK = '/usr/share/fonts/X11/75dpi'
NANUM = '/usr/share/fonts/truetype/nanum/NanumGothic.ttf'
UN_DOTUM = '/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf'


def syllables(text):
    return [c for c in text if '\uac00' <= c <= '\ud7a3']


def align(truth, read):
    """For each syllable of truth, the syllable of read the edit-distance alignment pairs it with
    (None where the reading left it out)."""
    n, m = len(truth), len(read)
    prev = list(range(m + 1))
    back = [bytearray(m + 1) for _ in range(n + 1)]
    for j in range(1, m + 1):
        back[0][j] = 2
    for i in range(1, n + 1):
        cur = [i] + [0] * m
        back[i][0] = 1
        t = truth[i - 1]
        row = back[i]
        for j in range(1, m + 1):
            best, how = prev[j - 1] + (t != read[j - 1]), 0
            if prev[j] + 1 < best:
                best, how = prev[j] + 1, 1
            if cur[j - 1] + 1 < best:
                best, how = cur[j - 1] + 1, 2
            cur[j] = best
            row[j] = how
        prev = cur
    paired, i, j = [None] * n, n, m
    while i > 0 or j > 0:
        how = back[i][j]
        if how == 0:
            paired[i - 1] = read[j - 1]
            i, j = i - 1, j - 1
        elif how == 1:
            i -= 1
        else:
            j -= 1
    return paired


def read_right(truth, read):
    """Syllables of truth that the edit-distance alignment pairs with the same syllable of read."""
    return sum(t == r for t, r in zip(truth, align(truth, read)))


def plain_text(path):
    """A text file as fontgen draws it: its Hangul syllables and single spaces."""
    text = open(path, encoding='utf-8').read()
    return ' '.join(re.sub('[^\uac00-\ud7a3\\s]', '', text).split())


def program_text():
    """The Korean words of the program's own string literals (src/)."""
    words = []
    for folder in ('app', 'screen', 'files', 'hangul', 'symbols'):
        d = os.path.join(ROOT, 'src', folder)
        for name in sorted(os.listdir(d)):
            for line in open(os.path.join(d, name), encoding='utf-8', errors='replace'):
                if line.lstrip().startswith('//'):
                    continue
                for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                    words += re.findall('[\uac00-\ud7a3]+', literal)
    seen, kept = set(), []
    for w in words:
        if w not in seen:
            seen.add(w)
            kept.append(w)
    return ' '.join(kept)


def fontgen_path(build):
    return os.path.join(build, 'bin', 'fontgen')


def read_font(fontgen, font, text, options=(), work=None):
    """(right, total) averaged over the enlargements: the text drawn in font, read by Tesseract."""
    own = work is None
    work = work or tempfile.mkdtemp(prefix='reading-')
    try:
        truth = syllables(text)
        shares = []
        env = dict(os.environ, OMP_THREAD_LIMIT='1')
        for per_line in PER_LINES:
            base = os.path.join(work, 'page-%d' % per_line)
            subprocess.run([fontgen, 'sheet', font, '--text', text, '--plain', '--per-line', str(per_line), '--zoom', '1',
                            '-o', base + '.png', '--replace', *options], check=True, stdout=subprocess.DEVNULL)
            for scale in SCALES:
                big = '%s-%d.png' % (base, scale)
                subprocess.run(['convert', base + '.png', '-filter', 'Triangle', '-resize', '%d%%' % scale, big],
                               env=ONE_THREAD, check=True)
                out = subprocess.run(['tesseract', big, '-', '-l', 'kor', '--psm', '6'], env=env, check=True,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode('utf-8', 'replace')
                shares.append(read_right(truth, syllables(out)))
        return sum(shares) / len(shares), len(truth)
    finally:
        if own:
            subprocess.run(['rm', '-rf', work])


# The reader's misread list: every KS X 1001 syllable standing alone (a space either side, so
# the reader's language model has no word to guess it from), in shuffled order, in pages of
# PAGE syllables; each layout is a shuffle and a line length, read at both enlargements.
PAGE = 300
LAYOUTS = ((1, 12), (2, 15))
BAEKMUK_FONTS = (('BATANG', 'batang16'), ('GULIM', 'gulim16'), ('DOTUM', 'dotum16'), ('HEADLINE', 'hline16'))
CHARDET = '/usr/lib/google-cloud-sdk/platform/gsutil/third_party/chardet/tests'
TUTOR = '/usr/share/vim/vim90/tutor/tutor.ko.utf-8'


def ks_syllables():
    """The 2,350 syllables of KS X 1001 in code order (through Python's EUC-KR codec)."""
    out = []
    for lead in range(0xB0, 0xC9):
        for trail in range(0xA1, 0xFF):
            try:
                out.append(bytes((lead, trail)).decode('euc-kr'))
            except UnicodeDecodeError:
                pass
    return out


def syllable_counts():
    """How often each syllable occurs in the Korean prose on this machine: the corpus of
    tools/fontgen/count-syllables.sh (chardet's Korean test pages and Vim's Korean tutor),
    else the prose text of the reading test."""
    import collections
    import glob
    counts = collections.Counter()
    files = sorted(glob.glob(os.path.join(CHARDET, 'EUC-KR', '*')) + glob.glob(os.path.join(CHARDET, 'CP949', '*')))
    for f in files:
        counts.update(syllables(open(f, 'rb').read().decode('cp949', 'ignore')))
    if os.path.exists(TUTOR):
        counts.update(syllables(open(TUTOR, encoding='utf-8').read()))
    if not counts:
        counts.update(syllables(open(os.path.join(DATA, 'reading-prose.txt'), encoding='utf-8').read()))
    return counts


def read_page(fontgen, font, options, text, scale, work):
    """The syllables Tesseract reads in text (lines given) drawn in font at one enlargement."""
    base = os.path.join(work, 'page')
    subprocess.run([fontgen, 'sheet', font, '--text', text, '--plain', '--per-line', '1000', '--zoom', '1',
                    '-o', base + '.png', '--replace', *options], check=True, stdout=subprocess.DEVNULL)
    big = '%s-%d.png' % (base, scale)
    subprocess.run(['convert', base + '.png', '-filter', 'Triangle', '-resize', '%d%%' % scale, big], env=ONE_THREAD,
                   check=True)
    out = subprocess.run(['tesseract', big, '-', '-l', 'kor', '--psm', '6'], env=dict(os.environ, OMP_THREAD_LIMIT='1'),
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode('utf-8', 'replace')
    return syllables(out)


def layout_pages(chosen, seed, per_line):
    import random
    order = list(chosen)
    random.Random(seed).shuffle(order)
    pages = []
    for k in range(0, len(order), PAGE):
        page = order[k:k + PAGE]
        lines = [' '.join(page[i:i + per_line]) for i in range(0, len(page), per_line)]
        pages.append((page, '\n'.join(lines)))
    return pages


def misread_main(argv):
    ap = argparse.ArgumentParser(prog='reading-bench.py misread')
    ap.add_argument('--build', default=os.environ.get('VEK_BUILD', os.path.join(ROOT, 'build')))
    ap.add_argument('--fonts', default=None, help='folder of the fonts (default BUILD/vekhome)')
    ap.add_argument('--top', type=int, default=0, help='only the N most frequent syllables (default all 2,350)')
    ap.add_argument('--jobs', type=int, default=12)
    ap.add_argument('--only', default='', help='comma-separated font names (BATANG,GULIM,...)')
    ap.add_argument('--list', type=int, default=60, help='misread syllables printed per font (0: all)')
    args = ap.parse_args(argv)
    fontgen = fontgen_path(args.build)
    folder = args.fonts or os.path.join(args.build, 'vekhome')
    counts = syllable_counts()
    total_count = sum(counts.values())
    chosen = ks_syllables()
    if args.top:
        chosen = sorted(chosen, key=lambda c: (-counts[c], c))[:args.top]
    fonts = [(n, s) for n, s in BAEKMUK_FONTS if not args.only or n in args.only.split(',')]
    started = time.time()
    work = tempfile.mkdtemp(prefix='reading-misread-')
    try:
        jobs = {}
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            for name, source in fonts:
                drawings = (('font', os.path.join(folder, name + '.KOR'), ()),
                            ('source', os.path.join(BAEKMUK, source + '.pcf.gz'), ('--unscaled',)))
                for layout, (seed, per_line) in enumerate(LAYOUTS):
                    for p, (page, text) in enumerate(layout_pages(chosen, seed, per_line)):
                        for scale in SCALES:
                            for which, font, options in drawings:
                                d = os.path.join(work, '%s-%s-%d-%d-%d' % (name, which, layout, p, scale))
                                os.makedirs(d)
                                jobs[(name, which, layout, p, scale)] = (page, pool.submit(
                                    read_page, fontgen, font, options, text, scale, d))
            # readings[name][layout][syllable] = list of (source read, font read) per enlargement
            readings = {}
            for (name, which, layout, p, scale), (page, future) in jobs.items():
                if which != 'font':
                    continue
                src = align(page, jobs[(name, 'source', layout, p, scale)][1].result())
                got = align(page, future.result())
                per = readings.setdefault(name, {}).setdefault(layout, {})
                for c, s, f in zip(page, src, got):
                    per.setdefault(c, []).append((s, f))
    finally:
        subprocess.run(['rm', '-rf', work])

    def misread(per):
        """Syllable -> what it was read as, where the font's reading is wrong at every
        enlargement at which the source's is right (and the source right at one at least)."""
        out = {}
        for c, pairs in per.items():
            fair = [f for s, f in pairs if s == c]
            if fair and all(f != c for f in fair):
                out[c] = max(set(fair), key=lambda f: (fair.count(f), f or ''))
        return out

    def weight(cs):
        return 100.0 * sum(counts[c] for c in cs) / total_count

    print('%d syllables (%s), each alone, %d layouts (shuffle, syllables a line: %s) at %s %% enlargement; '
          'a syllable is misread in a layout when the source reads it right and the font wrong at every enlargement '
          'the source reads it right' % (len(chosen), 'the %d most frequent' % args.top if args.top else 'all of KS X 1001',
                                         len(LAYOUTS), ', '.join('%d/%d' % l for l in LAYOUTS),
                                         ' and '.join(str(s) for s in SCALES)))
    print('%-9s %-16s %-14s %-14s %-9s %-22s %s' % ('font', 'source right', 'font right', 'misread by layout',
                                                    'in both', 'share of prose (both)', 'in either'))
    lists = {}
    for name, _ in fonts:
        per = readings[name]
        lists_by_layout = [misread(per[l]) for l in range(len(LAYOUTS))]
        both = {c: r for c, r in lists_by_layout[0].items() if all(c in m for m in lists_by_layout[1:])}
        either = set().union(*lists_by_layout)
        n_readings = sum(len(v) for l in per.values() for v in l.values())
        src_right = sum(s == c for l in per.values() for c, v in l.items() for s, f in v)
        font_right = sum(f == c for l in per.values() for c, v in l.items() for s, f in v)
        print('%-9s %-16s %-14s %-14s %-9d %-22s %d (%.2f %%)' % (
            name, '%.1f %%' % (100.0 * src_right / n_readings), '%.1f %%' % (100.0 * font_right / n_readings),
            ' / '.join(str(len(m)) for m in lists_by_layout), len(both), '%.2f %%' % weight(both), len(either),
            weight(either)), flush=True)
        lists[name] = both
    for name, _ in fonts:
        ranked = sorted(lists[name].items(), key=lambda cr: (-counts[cr[0]], cr[0]))
        shown = ranked if not args.list else ranked[:args.list]
        print('%s misread in both layouts, most frequent first (read as; - left out): %s%s' % (
            name, ' '.join('%s>%s' % (c, r or '-') for c, r in shown),
            ' ... and %d more' % (len(ranked) - len(shown)) if len(shown) < len(ranked) else ''))
    print('read in %.1f s' % (time.time() - started))


def percent(r):
    return 100.0 * r[0] / r[1] if r[1] else 0.0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == 'misread':
        misread_main(sys.argv[2:])
        return
    if len(sys.argv) > 1 and sys.argv[1] == 'read':
        if len(sys.argv) < 4:
            sys.exit('usage: reading-bench.py read FONT TEXTFILE [SHEET-OPTIONS...]')
        build = os.environ.get('VEK_BUILD', os.path.join(ROOT, 'build'))
        right, total = read_font(fontgen_path(build), sys.argv[2], plain_text(sys.argv[3]), sys.argv[4:])
        print('%.1f %d %.1f' % (right, total, 100.0 * right / total if total else 0))
        return
    ap = argparse.ArgumentParser()
    ap.add_argument('--build', default=os.path.join(ROOT, 'build'))
    ap.add_argument('--ways', default='plain,hamming,keeping,representative,weighted,reading')
    ap.add_argument('--jobs', type=int, default=8)
    ap.add_argument('--work', default=None)
    args = ap.parse_args()
    fontgen = fontgen_path(args.build)
    work = args.work or tempfile.mkdtemp(prefix='reading-bench-')
    texts = {'prose': plain_text(os.path.join(DATA, 'reading-prose.txt')), 'program': program_text(),
             'beyond KS': plain_text(os.path.join(DATA, 'reading-beyond-ks.txt')),
             'nieun': plain_text(os.path.join(DATA, 'reading-nieun.txt'))}
    ways = [w for w in args.ways.split(',') if w]
    started = time.time()

    # The fonts to make: the shipped ones for each way (the Unifont fonts do not depend on it),
    # the imports of each outline font in each form for each way.
    made = {}
    for way in ways:
        out = os.path.join(work, way, 'vekhome')
        env = dict(os.environ, VEK_FONTGEN_LOOSE=way)
        subprocess.run([fontgen, '--out', out, '--replace'], env=env, check=True, stdout=subprocess.DEVNULL)
        made[way] = out
        for label, source in (('NANUM', NANUM), ('UNDOTUM', UN_DOTUM)):
            for form in ('composed', '10set', '8set'):
                name = os.path.join(out, '%s-%s.KOR' % (label, form))
                subprocess.run([fontgen, 'import', source, '-o', name, '--form', form, '--replace'], env=env, check=True,
                               stdout=subprocess.DEVNULL)
    print('fonts made in %.1f s' % (time.time() - started), flush=True)

    # (row label, font, sheet options, source label) and the sources read once each.
    sources = {'Unifont': (UNIFONT, ()), 'Nanum Gothic': (NANUM, ()), 'Un Dotum': (UN_DOTUM, ())}
    for b in ('batang16', 'gulim16', 'dotum16', 'hline16'):
        sources['Baekmuk ' + b] = (os.path.join(BAEKMUK, b + '.pcf.gz'), ('--unscaled',))
    rows = []
    first = made[ways[0]]
    for name in ('VEK', 'UNIBDSL', 'UNIBOLD', 'UNISLANT', 'UNIGLYPH'):
        rows.append((name + '.KOR', os.path.join(first, name + '.KOR'), 'Unifont',
                     ('prose', 'program', 'beyond KS') if name == 'VEK' else
                     ('prose', 'program', 'nieun') if name == 'UNIGLYPH' else ('prose', 'program')))
    for way in ways:
        for name, src in (('BATANG', 'batang16'), ('GULIM', 'gulim16'), ('DOTUM', 'dotum16'), ('HEADLINE', 'hline16')):
            rows.append(('%s.KOR %s' % (name, way), os.path.join(made[way], name + '.KOR'), 'Baekmuk ' + src,
                         ('prose', 'program', 'nieun')))
            if way == ways[0]:
                rows.append(('%s.KOR %s' % (name, way), os.path.join(made[way], name + '.KOR'), 'Unifont', ('beyond KS',)))
        for label, src in (('NANUM', 'Nanum Gothic'), ('UNDOTUM', 'Un Dotum')):
            for form in ('composed', '10set', '8set'):
                rows.append(('%s %s %s' % (label, form, way), os.path.join(made[way], '%s-%s.KOR' % (label, form)), src,
                             ('prose', 'program', 'nieun') if form == 'composed' else ('prose', 'program')))
    jobs = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        def want(font, options, text):
            key = (font, options, text)
            if key not in jobs:
                d = os.path.join(work, 'read-%d' % len(jobs))
                os.makedirs(d, exist_ok=True)
                jobs[key] = pool.submit(read_font, fontgen, font, texts[text], options, d)
            return jobs[key]
        for label, font, src, text_names in rows:
            for t in text_names:
                want(*sources[src], t)
                want(font, (), t)
        print('%-28s %-10s %-18s %8s %8s' % ('font', 'text', 'source', 'source %', 'font %'))
        for label, font, src, text_names in rows:
            for t in text_names:
                s = want(*sources[src], t).result()
                f = want(font, (), t).result()
                print('%-28s %-10s %-18s %8.1f %8.1f' % (label, t, src, percent(s), percent(f)), flush=True)
    print('(beyond KS: Tesseract\'s Korean model knows only syllables of KS X 1001, so it reads none of these in '
          'any font, Unifont included; the syllables Baekmuk lacks are judged by the pictures, fontgen --sheets)')
    print('read in %.1f s in all (%d texts in fonts, each in %d layouts at %d enlargements)' % (
        time.time() - started, len(jobs), len(PER_LINES), len(SCALES)))


if __name__ == '__main__':
    main()
