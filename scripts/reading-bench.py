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
UNIFONT = '/usr/share/unifont/unifont.hex'
BAEKMUK = '/usr/share/fonts/X11/75dpi'
NANUM = '/usr/share/fonts/truetype/nanum/NanumGothic.ttf'
UN_DOTUM = '/usr/share/fonts/truetype/unfonts-core/UnDotum.ttf'


def syllables(text):
    return [c for c in text if '\uac00' <= c <= '\ud7a3']


def read_right(truth, read):
    """Syllables of truth that the edit-distance alignment pairs with the same syllable of read."""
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
    right, i, j = 0, n, m
    while i > 0 or j > 0:
        how = back[i][j]
        if how == 0:
            right += truth[i - 1] == read[j - 1]
            i, j = i - 1, j - 1
        elif how == 1:
            i -= 1
        else:
            j -= 1
    return right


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
                subprocess.run(['convert', base + '.png', '-filter', 'Triangle', '-resize', '%d%%' % scale, big], check=True)
                out = subprocess.run(['tesseract', big, '-', '-l', 'kor', '--psm', '6'], env=env, check=True,
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.decode('utf-8', 'replace')
                shares.append(read_right(truth, syllables(out)))
        return sum(shares) / len(shares), len(truth)
    finally:
        if own:
            subprocess.run(['rm', '-rf', work])


def percent(r):
    return 100.0 * r[0] / r[1] if r[1] else 0.0


def main():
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
