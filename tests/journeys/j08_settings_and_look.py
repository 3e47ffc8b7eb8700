"""Settings and look: a tag colour picked twice keeps the second; switches toggled by
the mouse and through the accessibility interface write their preferences, and a
theme applied changes the window."""
import base64
import json
import os
import time

from journey import Journey, wait_until


def preference(j, suffix):
    path = os.path.join(j.home, '.config', 'Quillstead', 'com.quillstead.mac.json')
    if not os.path.exists(path):
        return None
    with open(path) as f:
        stored = json.load(f)
    tagged = next((value for key, value in stored.items() if key.endswith(suffix)), None)
    return tagged.get('value') if isinstance(tagged, dict) else None


def surface(j, node):
    """The colour most of a control's pixels have, once it holds still."""
    def sample():
        counts = {}
        for p in j.screen_pixels(node):
            counts[p] = counts.get(p, 0) + 1
        return max(counts, key=counts.get)
    first = sample()
    time.sleep(0.3)
    return first if sample() == first else None


def tag_colors(j):
    stored = preference(j, 'tagColors.v2')
    return json.loads(base64.b64decode(stored)) if stored else {}


def pick_tag_color(j, hex_color):
    """Picks a colour for the tag through its well in the inspector's tag library."""
    j.click(j.find('push button', 'Change tag color'))
    dialog = j.find('dialog', 'Tag Color')
    field = j.find('text', 'HTML:', within=dialog)
    j.focus(field)
    j.key('ctrl+a')
    j.type(hex_color)
    j.click(j.find('push button', 'OK', within=dialog))
    j.gone('dialog', 'Tag Color')


with Journey('settings-and-look') as j:
    with j.step('a tag colour picked twice is stored and drawn as the second'):
        j.start_with_starter_project()
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')))
        j.click(j.find('check box', 'Document', within=j.find(None, 'Inspector')))
        tag_field = j.find('text', 'Add tag…')
        j.click(tag_field)
        j.type('research', into=tag_field)
        wait_until('the tag typed in its field', lambda: j.text_of(tag_field) == 'research', timeout=10)
        j.key('Return')
        j.click(j.find('check box', 'Tag Library'))
        pick_tag_color(j, '#1e64c8')
        wait_until('the first colour stored', lambda: tag_colors(j).get('research', '').upper() == '#1E64C8')
        pick_tag_color(j, '#c8641e')
        wait_until('the second colour stored', lambda: tag_colors(j).get('research', '').upper() == '#C8641E')
        j.screenshot(j.root + '/probe.png')  # the frame buffer is current once read
        wait_until('the well drawn in the second colour',
                   lambda: j.shows_color(j.find('push button', 'Change tag color'), (0xC8, 0x64, 0x1E)), timeout=10)

    with j.step('Settings open'):
        j.menu('Quillstead', 'Settings…')
        settings = j.find('frame', 'Settings')

    with j.step('a theme applied changes the window'):
        pane_list = j.find('list', 'Settings panes', within=settings)
        light_mode = j.find('check box', 'Theme mode Light', within=settings)
        j.focus(light_mode)
        j.key('space')
        wait_until('the light mode chosen', lambda: light_mode.getState().contains(j.pyatspi.STATE_CHECKED), timeout=10)
        j.press('push button', 'Apply Selected Light', within=settings)
        light = wait_until('the window to settle', lambda: surface(j, pane_list), timeout=10)
        dark_mode = j.find('check box', 'Theme mode Dark', within=settings)
        j.focus(dark_mode)
        j.key('space')
        wait_until('the dark mode chosen', lambda: dark_mode.getState().contains(j.pyatspi.STATE_CHECKED), timeout=10)
        j.press('push button', 'Apply Selected Dark', within=settings)
        wait_until('the dark theme drawn',
                   lambda: j.relative_luminance(surface(j, pane_list)) < j.relative_luminance(light) - 0.2,
                   timeout=10)

    with j.step('a switch clicked with the mouse writes its preference'):
        # Applying a theme sets the look's switches too: these come after it.
        search = j.find('text', 'Search settings', within=settings)
        j.click(search)
        j.type('Shield', into=search)
        shield = j.find('check box', 'Workspace Shield', within=settings)
        j.check(not shield.getState().contains(j.pyatspi.STATE_CHECKED), 'the shield starts on')
        j.click(shield)
        wait_until('the shield preference on', lambda: preference(j, 'shield.enabled') is True)

    with j.step('a switch toggled through the accessibility interface writes its preference'):
        glass = j.find('check box', 'Master Quill Glass', within=settings)
        j.check(glass.getState().contains(j.pyatspi.STATE_CHECKED), 'glass starts off')
        j.do_action(glass, 'Toggle')
        wait_until('the switch to show off', lambda: not glass.getState().contains(j.pyatspi.STATE_CHECKED), timeout=10)
        wait_until('the glass preference off', lambda: preference(j, 'quill.enabled') is False)

    with j.step("a quick-settings switch toggled through the accessibility interface writes its preference"):
        # The settings window opens over the main window and may cover the bubble.
        j.do_action(j.find('push button', 'Main Editor Quick Settings'), 'Press')
        lock = j.find('check box', 'Lock pane width')
        j.do_action(lock, 'Toggle')
        wait_until('the switch to show on', lambda: lock.getState().contains(j.pyatspi.STATE_CHECKED), timeout=10)
        wait_until('the lock preference on', lambda: preference(j, 'settings.layout.lock.editor') is True, timeout=10)
        j.key('Escape')

    with j.step('the preferences hold after a relaunch'):
        j.relaunch()
        j.open_project('My Quillstead Project')
        j.menu('Quillstead', 'Settings…')
        settings = j.find('frame', 'Settings')
        j.check(j.find('check box', 'Workspace Shield', within=settings).getState().contains(j.pyatspi.STATE_CHECKED),
                'the shield switch came back off')
        j.check(tag_colors(j).get('research', '').upper() == '#C8641E', f'the tag colours now read {tag_colors(j)}')
