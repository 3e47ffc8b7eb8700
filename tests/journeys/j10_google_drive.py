"""Google Drive sign-in is not offered: with the OAuth client given in the
environment and a toolbar layout that names the Google Drive item stored before
launch, the toolbar drops the item, Customize Toolbar does not offer it and
Settings lists no Integrations pane."""
import base64
import json
import os

from journey import Journey

# A layout with a plain command besides the Drive item shows the stored layout was read.
LAYOUT = {'items': ['toggleBinder', 'newNote', 'googleDrive', 'flexibleSpace', 'toggleInspector'],
          'displayMode': 'iconOnly', 'iconStyle': 'theme'}

with Journey('google-drive') as j:
    with j.step('a stored toolbar layout that names Google Drive, and the OAuth client in the environment'):
        config = os.path.join(j.home, '.config', 'Quillstead')
        os.makedirs(config)
        with open(os.path.join(config, 'com.quillstead.mac.json'), 'w') as f:
            json.dump({'settings.mainToolbar.configuration.v1': {
                'type': 'data', 'value': base64.b64encode(json.dumps(LAYOUT).encode()).decode()}}, f)
        j.launch({'GOOGLE_DRIVE_OAUTH_CLIENT_ID': 'journey-client.apps.googleusercontent.com'})
        j.press('push button', 'Start with Starter Project')
        j.find('list', 'Binder', timeout=60)
        j.close_stray_windows()
        toolbar = j.find('tool bar', 'Toolbar')
        j.find('push button', 'New Note', within=toolbar)

    with j.step('the toolbar, Customize Toolbar and Settings offer no way to Google Drive'):
        j.check(not j.find_all(None, 'Google Drive', within=toolbar, showing=False), 'the toolbar shows Google Drive')
        j.menu('View', 'Customize Toolbar…')
        sheet = j.find('dialog', 'Customize Main Toolbar')
        j.find(None, 'Brain Map', within=sheet)
        j.check(not j.find_all(None, 'Google Drive', within=sheet, showing=False),
                'Customize Toolbar offers Google Drive')
        j.key('Escape')
        j.gone('dialog', 'Customize Main Toolbar')
        j.menu('Quillstead', 'Settings…')
        panes = j.find('list', 'Settings panes', within=j.find('frame', 'Settings'))
        j.find('list item', 'Toolbar', within=panes)
        j.check(not j.find_all('list item', 'Integrations', within=panes, showing=False), 'Settings lists Integrations')
        j.key('ctrl+w')
        j.gone('frame', 'Settings')

