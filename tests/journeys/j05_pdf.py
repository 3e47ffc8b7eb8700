"""PDF: an imported PDF keeps its reading position when another note is selected and
across a relaunch; an ink annotation drawn on it is saved into a sound PDF. A PDF of
200,000 pages is imported, shown and opened again while the window answers; while it is
read its tools are unavailable and say why, and a notice says how far the reading is.
A PDF locked with a password says so. A damaged PDF whose page poppler cannot draw says
so on the page, and Quit still ends the app at once while poppler is busy with it."""
import glob
import json
import os
import subprocess
import time

from journey import AnswerTimes, Journey, StepFailed, wait_until, write_damaged_pdf, write_pdf


def sidecar(j):
    sidecars = glob.glob(os.path.join(j.documents, '*', '.quillstead', '**', '*.quillpdf.json'), recursive=True)
    if not sidecars:
        return {}
    with open(sidecars[0]) as f:
        return json.load(f)


def last_page(j):
    return sidecar(j).get('lastPageIndex')


def ink_annotations(j):
    return [a for a in sidecar(j).get('annotations', []) if a.get('type') == 'Ink']


def stored_pdf(j):
    assets = glob.glob(os.path.join(j.documents, '*', '.quillstead', 'assets', 'pdfs', '*.pdf'))
    j.check(len(assets) == 1, f'expected one stored PDF, found {assets}')
    return assets[0]


# The window's longest wait for an answer to the accessibility bus, generous for a
# loaded machine: a pass over 200,000 pages on the main thread took seconds.
LONGEST_ANSWER = 1.0
# A quit with a PDF of 200,000 pages being read, or with poppler busy drawing a damaged
# page: one that waited for them would take the rest of the reading (tens of seconds
# in a Debug build) or poppler's minutes. On two cores kept busy by another program a
# quit took up to 4 s, its teardown sharing them with the reading.
LONGEST_QUIT = 10.0


def page_label_of(j, pages):
    """The page indicator of a PDF of that many pages, once it shows one."""
    return next((n for n in j.find_all('label', 'Page') if (n.description or '').endswith(f'/{pages}')), None)


def import_pdf_into_binder(j, path):
    """Imports the PDF at path through the binder pane's PDF launcher and the file dialog."""
    j.press('push button', 'Import PDF in Binder pane')
    j.click(j.find('combo box', None, within=j.find(None, 'Open PDF in Binder')))
    j.click(j.find('list item', 'Import from Files'))
    j.click(j.find('push button', 'Choose PDF from Files…'))
    dialog = j.find('dialog', None)
    field = j.find('text', None, name_contains='name', within=dialog)
    j.focus(field)
    j.key('ctrl+a')
    j.type(path)
    j.key('Return')


with Journey('pdf') as j:
    with j.step('a PDF imported into the binder pane'):
        j.start_with_starter_project()
        pdf = os.path.join(j.home, 'Twelve Pages.pdf')
        write_pdf(pdf, [f'Page number {i + 1}' for i in range(12)])
        import_pdf_into_binder(j, pdf)
        page = j.find('text', 'Page', timeout=30)

    with j.step('page 6'):
        j.click(page)
        j.key('ctrl+a')
        j.type('6')
        j.key('Return')
        # Small pages show several at once: the position is the page at the view's middle.
        kept = wait_until('a page past 5 in the sidecar', lambda: (last_page(j) or 0) >= 5 and last_page(j))

    with j.step('the position kept when another note is selected'):
        j.press('push button', 'Back in Binder pane')
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')))
        j.find('text', 'Note Text')
        time.sleep(0.5)  # a short settle: a teardown that wrote a wrong page would have done so by now
        j.check(last_page(j) == kept, f'the sidecar now holds page index {last_page(j)}, not {kept}')

    with j.step('an ink stroke drawn on the PDF and saved'):
        j.click(j.find('list item', 'Twelve Pages', within=j.find('list', 'Binder')))
        j.press('push button', 'Ink')
        x, y = j.center(j.find(None, 'PDF pages'))
        j.move_pointer(x - 40, y - 20)
        j.button_down()
        for k in range(1, 11):
            j.move_pointer(x - 40 + 8 * k, y - 20 + 4 * k)
        j.button_up()
        j.press('push button', 'Stop Ink')
        j.press('push button', 'Save')
        wait_until('the ink annotation in the sidecar', lambda: len(ink_annotations(j)) == 1)
        wait_until('the ink annotation in the PDF', lambda: b'/Ink' in open(stored_pdf(j), 'rb').read())
        check = subprocess.run(['qpdf', '--check', stored_pdf(j)], capture_output=True, text=True)
        j.check(check.returncode == 0, f'qpdf --check failed: {check.stdout[-400:]}{check.stderr[-400:]}')

    with j.step('the page and the annotation hold after a relaunch'):
        # Printed beside the quits timed below: one with a small PDF shown.
        started = time.monotonic()
        j.quit()
        small_quit = time.monotonic() - started
        print(f'[pdf] quit in {small_quit:.2f} s with a PDF of 12 pages shown', flush=True)
        j.launch()
        j.open_project('My Quillstead Project')
        j.click(j.find('list item', 'Twelve Pages', within=j.find('list', 'Binder'), timeout=60))
        j.find(None, 'PDF pages')
        time.sleep(1.0)  # a short settle: a view opened at page 1 would have saved that by now
        j.check(last_page(j) == kept, f'after a relaunch the sidecar holds page index {last_page(j)}, not {kept}')
        j.check(len(ink_annotations(j)) == 1 and b'/Ink' in open(stored_pdf(j), 'rb').read(),
                'the ink annotation is gone after a relaunch')

    with j.step('a PDF of 200,000 pages imported, shown, opened again and after a relaunch, the window answering'):
        many = os.path.join(j.home, 'Many Pages.pdf')
        write_damaged_pdf(many, 200000, 0)
        with AnswerTimes(j) as answers:
            chosen = time.monotonic()
            import_pdf_into_binder(j, many)
            wait_until('the page count of 200,000 pages', lambda: page_label_of(j, 200000), timeout=120)
            # Read for seconds more: its tools wait, saying why, and a notice says how far.
            ink = j.find('push button', 'Ink')
            j.check(not ink.getState().contains(j.pyatspi.STATE_ENABLED), 'Ink is offered while the PDF is read')
            j.check(ink.description == 'Available once the PDF is read.', f'Ink says {ink.description!r} while read')
            j.find('label', None, name_contains='Reading the PDF')
            wait_until('Ink offered once the PDF is read', lambda: ink.getState().contains(j.pyatspi.STATE_ENABLED),
                       timeout=120)
            print(f'[pdf] 200,000 pages: Ink offered {time.monotonic() - chosen:.1f} s after the file was chosen', flush=True)
            j.check(not ink.description, f'Ink still says {ink.description!r}')
            wait_until('the notice gone', lambda: not j.find_all('label', None, name_contains='Reading the PDF'))
            j.press('push button', 'Back in Binder pane')
            binder = j.find('list', 'Binder')
            j.click(j.find('list item', 'Start Here', within=binder))
            j.find('text', 'Note Text')
            j.click(j.find('list item', 'Many Pages', within=binder))
            wait_until('the page count again', lambda: page_label_of(j, 200000), timeout=120)
            j.menu('Quillstead', 'Quit Quillstead')
            started = time.monotonic()
            j.app.wait(timeout=30)
            quit_took = time.monotonic() - started
            j.check(j.app.returncode == 0, f'the app quit with status {j.app.returncode}')
            j.app = None
            j.launch()
            j.open_project('My Quillstead Project')
            j.click(j.find('list item', 'Many Pages', within=j.find('list', 'Binder'), timeout=60))
            wait_until('the page count after a relaunch', lambda: page_label_of(j, 200000), timeout=120)
        print(f'[pdf] 200,000 pages: longest answer {answers.longest:.3f} s of {len(answers.times)}; '
              f'quit in {quit_took:.2f} s', flush=True)
        j.check(quit_took < LONGEST_QUIT, f'the app took {quit_took:.1f} s to quit with a PDF of 200,000 pages open')
        j.check(len(answers.times) > 20, f'only {len(answers.times)} answers were asked for')
        j.check(answers.longest < LONGEST_ANSWER,
                f'the window held for {answers.longest:.1f} s while a PDF of 200,000 pages was opened')

    with j.step('the PDF opens in a floating window at its page, beside the pane'):
        j.click(j.find('list item', 'Twelve Pages', within=j.find('list', 'Binder')), button=3)
        j.click(j.find('menu item', 'Open in', within=j.find('popup menu', None)))
        j.click(j.find('menu item', 'Doduz Arazuz'))
        window = j.find('frame', 'Doduz Arazuz', timeout=30)
        pages = j.find(None, 'PDF pages', within=window, timeout=30)
        label = j.find('label', 'Page', within=window, timeout=15)
        wait_until(f'page {kept + 1} of 12 in the floating window', lambda: label.description == f'Page {kept + 1}/12',
                   timeout=15)
        # The page is drawn: white paper with dark words on it.
        wait_until('the page drawn in the floating window',
                   lambda: j.shows_color(pages, (255, 255, 255))
                   and sum(1 for pixel in j.screen_pixels(pages) if max(pixel) < 100) > 20, timeout=20)

    with j.step('a PDF locked with a password says so'):
        plain = os.path.join(j.home, 'Plain.pdf')
        write_pdf(plain, ['Secret words'])
        locked = os.path.join(j.home, 'Locked.pdf')
        subprocess.run(['qpdf', '--encrypt', 'secret', 'secret', '256', '--', plain, locked], check=True)
        import_pdf_into_binder(j, locked)
        alert = j.find('dialog', 'Unable to Render PDF')
        j.find('label', None, name_contains='it is locked with a password', within=alert)
        j.press('push button', 'Cancel', within=alert)
        j.gone('dialog', 'Unable to Render PDF')

    with j.step('a damaged PDF says its page could not be drawn, and Quit ends the app at once'):
        damaged = os.path.join(j.home, 'Damaged.pdf')
        # Minutes of poppler's time on page 1, which it spends without asking whether to stop.
        write_damaged_pdf(damaged, 20, 15000)
        import_pdf_into_binder(j, damaged)
        notice = 'Page 1: This page could not be drawn. The PDF may be damaged.'
        pages = wait_until('the damaged page said to be undrawable',
                           lambda: next((n for n in j.find_all(None, 'PDF pages') if n.description == notice), None),
                           timeout=60)
        j.check(j.shows_color(pages, (255, 255, 255)), 'the undrawable page shows no paper')
        j.menu('Quillstead', 'Quit Quillstead')
        started = time.monotonic()
        try:
            j.app.wait(timeout=30)
        except subprocess.TimeoutExpired:
            raise StepFailed('the app did not quit while poppler was busy with the damaged page')
        took = time.monotonic() - started
        j.check(j.app.returncode == 0, f'the app quit with status {j.app.returncode}')
        print(f'[pdf] quit in {took:.2f} s while poppler was busy with the damaged page', flush=True)
        j.check(took < LONGEST_QUIT, f'the app took {took:.1f} s to quit while poppler was busy with the damaged page')
        j.app = None
        with open(j.app_log, errors='replace') as log:
            from_poppler = sum(1 for line in log if line.startswith('poppler: '))
        # A few lines for each opening of a document, where poppler reported 15,000 failures.
        j.check(from_poppler <= 60, f'poppler printed {from_poppler} lines')
