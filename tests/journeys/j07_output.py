"""Output: a note exported to plain text, Markdown and PDF and printed to a PDF file
holds its text; a long note's export and print leave the window answering, and a
cancelled export's sheet has the keyboard on Cancel and Escape leaves no file; a template
made from the note gives a new note its text; the window's close button during an export
closes it, and the export leaves no file."""
import math
import os
import subprocess

from journey import AnswerTimes, Journey, wait_until

TEXT = 'Words that leave the app'
# Seconds, for a Debug build on a loaded machine; on the main thread a megabyte of
# words held the window 6.4 s in a Release build.
LONGEST_ANSWER = 1.0
WORDS = 'the draft chapter river lantern quiet harbour notes outline scene winter letter garden morning'.split()
# Processor seconds the cancelled export takes at least. Its sheet comes once it has run a
# second, and an export takes no less time than its thread's processor time, however fast
# or idle the machine: its note is made as long as this run's export of the manuscript says.
CANCELLED_EXPORT_SECONDS = 4.0


def save_as(j, command, path, written=True):
    """Runs an export command and answers its save dialog with a full path."""
    j.menu('File', command)
    dialog = j.find('dialog', None, timeout=30)
    field = j.find('text', None, name_contains='name', within=dialog)
    j.focus(field)
    j.key('ctrl+a')
    j.type(path)
    j.key('Return')
    if written:
        wait_until(f'{os.path.basename(path)} written', lambda: os.path.exists(path) and os.path.getsize(path) > 0,
                   timeout=120)


def print_to_file(j, path):
    """Prints through the print panel to a PDF file."""
    j.menu('File', 'Print…')
    dialog = j.find('dialog', 'Print', timeout=30)
    j.find('combo box', 'Print to File (PDF)', within=dialog)
    field = j.find('text', 'Output file:', within=dialog)
    j.focus(field)
    j.key('ctrl+a')
    j.type(path)
    j.click(j.find('push button', 'Print', within=dialog))
    j.gone('dialog', 'Print')


def pdf_text(path):
    return subprocess.run(['pdftotext', path, '-'], capture_output=True, text=True).stdout


def thread_seconds(j):
    """The processor seconds each of the app's threads but the main one has used, by thread."""
    ticks = os.sysconf('SC_CLK_TCK')
    used = {}
    for tid in os.listdir(f'/proc/{j.app_pid}/task'):
        if int(tid) == j.app_pid:
            continue
        try:
            with open(f'/proc/{j.app_pid}/task/{tid}/stat') as f:
                fields = f.read().rsplit(')', 1)[1].split()
        except OSError:
            continue
        used[tid] = (int(fields[11]) + int(fields[12])) / ticks
    return used


def window_named(j, role, name):
    """A window of the app, read from its top-level windows alone: at once, where a walk
    of every control would take a while."""
    root = j.app_root()
    for i in range(root.childCount):
        node = root.getChildAtIndex(i)
        try:
            if node is not None and node.getRoleName() == role and node.name == name:
                return node
        except Exception:
            continue
    return None


def click_close_button(j, window):
    """Clicks the close button openbox draws at the right end of a window's title bar,
    just above the window."""
    box = window.queryComponent().getExtents(j.pyatspi.DESKTOP_COORDS)
    j.click_at(box.x + box.width - 10, box.y - 10)


def open_manuscript(j, path, title, size):
    """The text file made a note in the binder pane, then selected and shown whole."""
    j.open_file_in_binder_pane(path)
    wait_until(f'"{title}" in the store', lambda: j.query(
        'SELECT count(*) FROM QuillNote WHERE title = ?', (title,))[0][0] == 1, timeout=120)
    j.press('push button', 'Back in Binder pane')
    j.click(j.find('list item', title, within=j.find('list', 'Binder')))
    wait_until(f'"{title}" shown whole', lambda: any(
        node.queryText().characterCount >= size - 1 for node in j.find_all('text', 'Note Text')), timeout=120)


with Journey('output') as j:
    with j.step('a note with some text'):
        j.start_with_starter_project()
        note = j.new_note()
        j.type(TEXT)
        wait_until('the text in the store',
                   lambda: TEXT in (j.query('SELECT body FROM QuillNote WHERE id = ?', (note,))[0][0] or ''))
        out = os.path.join(j.home, 'out')
        os.makedirs(out)

    with j.step('export as plain text'):
        path = os.path.join(out, 'note.txt')
        save_as(j, 'Export as Plain Text…', path)
        wait_until('the text in the file', lambda: TEXT in open(path, encoding='utf-8').read())

    with j.step('export as Markdown'):
        path = os.path.join(out, 'note.md')
        save_as(j, 'Export as Markdown…', path)
        wait_until('the text in the file', lambda: TEXT in open(path, encoding='utf-8').read())

    with j.step('export as PDF'):
        path = os.path.join(out, 'note.pdf')
        save_as(j, 'Export as PDF…', path)
        wait_until('the text in the PDF', lambda: TEXT in subprocess.run(
            ['pdftotext', path, '-'], capture_output=True, text=True).stdout)

    with j.step('print to a PDF file'):
        path = os.path.join(out, 'printed.pdf')
        print_to_file(j, path)
        wait_until('the text in the printed PDF', lambda: os.path.exists(path) and TEXT in pdf_text(path))

    with j.step('a template made from the note'):
        j.menu('File', 'Save Current Note as Template…')
        prompt = j.find('dialog', 'Save as Template')
        field = j.find('text', None, within=prompt)
        j.focus(field)
        j.key('ctrl+a')
        j.type('Journey Template')
        j.click(j.find('push button', 'Save', within=prompt))
        templates = os.path.join(j.documents, 'Templates')
        wait_until('the template file', lambda: os.path.isdir(templates) and any(
            TEXT in open(os.path.join(templates, name), encoding='utf-8').read() for name in os.listdir(templates)))

    with j.step('a note made from the template'):
        before = {row[0] for row in j.query('SELECT id FROM QuillNote')}
        j.menu('File', 'New Note from Template…')
        sheet = j.find('dialog', 'Choose Template')
        j.click(j.find('list item', None, name_contains='Journey Template', within=j.find('list', 'Templates', within=sheet)))
        made = wait_until('the new note in the store',
                          lambda: {row[0] for row in j.query('SELECT id FROM QuillNote')} - before).pop()
        wait_until("the template's text in the new note",
                   lambda: TEXT in (j.query('SELECT body FROM QuillNote WHERE id = ?', (made,))[0][0] or ''))

    with j.step('a long note exported and printed while the window answers; a cancelled export leaves no file'):
        manuscript = os.path.join(j.home, 'Manuscript.txt')
        lines, size = [], 0
        while size < 1000000:
            line = ' '.join(WORDS[(len(lines) * 120 + i) * 5 % len(WORDS)] for i in range(120))
            lines.append(line)
            size += len(line) + 1
        with open(manuscript, 'w') as f:
            f.write('\n'.join(lines))
        open_manuscript(j, manuscript, 'Manuscript', size)
        long_pdf = os.path.join(out, 'manuscript.pdf')
        long_printed = os.path.join(out, 'manuscript-printed.pdf')
        with AnswerTimes(j) as answers:
            # The export's own thread: the one that worked most meanwhile.
            before = thread_seconds(j)
            save_as(j, 'Export as PDF…', long_pdf)
            export_seconds = max((used - before.get(tid, 0) for tid, used in thread_seconds(j).items()), default=0)
            print_to_file(j, long_printed)
            wait_until('the printed manuscript', lambda: os.path.exists(long_printed), timeout=120)
        print(f'[output] longest answer {answers.longest:.3f} s of {len(answers.times)}', flush=True)
        j.check(len(answers.times) > 4, f'only {len(answers.times)} answers were asked for')
        j.check(answers.longest < LONGEST_ANSWER,
                f'the window held for {answers.longest:.1f} s while the long note was exported and printed')
        last_words = ' '.join(lines[-1].split()[-3:])
        for path in (long_pdf, long_printed):
            j.check(last_words in ' '.join(pdf_text(path).split()), f'{os.path.basename(path)} lacks the last words')

        # Past a second it says so, with the keyboard on its Cancel, and Escape leaves no
        # file; an export after it is written whole.
        j.check(export_seconds > 0, 'the export used no processor time that could be read')
        copies = math.ceil(CANCELLED_EXPORT_SECONDS / export_seconds)
        print(f'[output] the manuscript\'s export took {export_seconds:.2f} s of processor time; '
              f'the cancelled export is of the manuscript {copies} times over', flush=True)
        if copies > 1:
            longer = os.path.join(j.home, 'Long Manuscript.txt')
            with open(longer, 'w') as f:
                f.write('\n'.join(lines * copies))
            open_manuscript(j, longer, 'Long Manuscript', size * copies)
        cancelled = os.path.join(out, 'cancelled.pdf')
        save_as(j, 'Export as PDF…', cancelled, written=False)
        sheet = wait_until('the "Exporting PDF" sheet', lambda: window_named(j, 'dialog', 'Exporting PDF'),
                           interval=0.02, timeout=60)
        cancel = j.find('push button', 'Cancel', within=sheet)
        wait_until('Cancel to have the keyboard', lambda: j.is_focused(cancel), interval=0.02, timeout=15)
        j.find('progress bar', 'Progress', within=sheet)
        j.key('Escape')
        j.gone('dialog', 'Exporting PDF')
        save_as(j, 'Export as PDF…', os.path.join(out, 'after.pdf'))
        j.check(not os.path.exists(cancelled), 'the cancelled export left its file')
        left = [name for name in os.listdir(out) if name.endswith('.tmp')]
        j.check(not left, f'an export left {left}')

    with j.step("the window's close button during an export closes it; the export leaves no file"):
        # The note shown is the one whose export was cancelled: it takes long enough
        # that its progress sheet is still up as the close button is clicked.
        closed = os.path.join(out, 'closed.pdf')
        save_as(j, 'Export as PDF…', closed, written=False)
        wait_until('the "Exporting PDF" sheet', lambda: window_named(j, 'dialog', 'Exporting PDF'),
                   interval=0.02, timeout=60)
        click_close_button(j, j.find('frame', 'Quillstead'))
        # The last window closing ends the run, as Quit does.
        try:
            j.app.wait(timeout=60)
        except subprocess.TimeoutExpired:
            j.check(False, 'the window did not close while it exported')
        j.check(j.app.returncode == 0, f'the app ended with status {j.app.returncode}')
        j.check(not os.path.exists(closed), 'the export went on as the window closed')
        left = [name for name in os.listdir(out) if name.endswith('.tmp')]
        j.check(not left, f'the closed export left {left}')
