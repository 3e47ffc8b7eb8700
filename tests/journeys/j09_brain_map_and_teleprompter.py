"""Brain map and teleprompter: each opens on the project's notes, and the
teleprompter plays and stops."""
from journey import Journey

with Journey('brain-map-and-teleprompter') as j:
    with j.step('a note added as a teleprompter file opens in the teleprompter'):
        j.start_with_starter_project()
        j.click(j.find('list item', 'Start Here', within=j.find('list', 'Binder')))
        j.do_action(j.find('push button', 'Teleprompter', within=j.find('tool bar', 'Toolbar')), 'Press',
                    may_open_dialog=True)
        alert = j.find('alert', None, name_contains='Teleprompter')
        j.click(j.find('push button', 'Open Settings', within=alert))
        settings = j.find('frame', 'Settings')
        j.click(j.find('push button', 'Add Note…', within=settings))
        j.choose('Start Here')
        j.key('ctrl+w')
        j.gone('frame', 'Settings')
        j.do_action(j.find('push button', 'Teleprompter', within=j.find('tool bar', 'Toolbar')), 'Press',
                    may_open_dialog=True)
        j.find(None, 'Teleprompter script', within=j.find(None, 'Teleprompter'))

    with j.step('it plays and stops'):
        j.press('push button', 'Play teleprompter')
        j.find('push button', 'Pause teleprompter', timeout=10)
        j.press('push button', 'Stop teleprompter and return to top')
        j.find('push button', 'Play teleprompter', timeout=10)

    with j.step("the brain map opens on the project's notes"):
        j.menu('Edit', 'Brain Map…')
        window = j.find('frame', 'Brain Map')
        j.find(None, 'Brain Map Toolbar', within=window)
        with j.expected_to_fail('brain map nodes are drawn by hand and expose no accessible node yet'):
            j.find(None, 'Start Here', within=window, timeout=5)
