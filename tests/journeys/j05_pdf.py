"""PDF: an imported PDF keeps its reading position when another note is selected."""
import glob
import json
import os

from journey import Journey, wait_until, write_pdf


def last_page(j):
    sidecars = glob.glob(os.path.join(j.documents, '*', '.quillstead', '**', '*.quillpdf.json'), recursive=True)
    if not sidecars:
        return None
    with open(sidecars[0]) as f:
        return json.load(f).get('lastPageIndex')


with Journey('pdf') as j:
    with j.step('a PDF imported into the binder pane'):
        j.start_with_starter_project()
        pdf = os.path.join(j.home, 'Twelve Pages.pdf')
        write_pdf(pdf, [f'Page number {i + 1}' for i in range(12)])
        j.press('push button', 'Import PDF in Binder pane')
        j.click(j.find('combo box', None, within=j.find(None, 'Open PDF in Binder')))
        j.click(j.find('list item', 'Import from Files'))
        j.click(j.find('push button', 'Choose PDF from Files…'))
        dialog = j.find('dialog', None)
        field = j.find('text', None, name_contains='name', within=dialog)
        j.focus(field)
        j.key('ctrl+a')
        j.type(pdf)
        j.key('Return')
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
        with j.expected_to_fail('tearing the PDF pane down writes page 1 as the reading position (being mended)'):
            wait_until('the sidecar to settle', lambda: last_page(j) is not None, timeout=5)
            j.check(last_page(j) == kept, f'the sidecar now holds page index {last_page(j)}, not {kept}')
