"""`velmo defaults` against Python's plistlib, an independent reader and writer of the
files: what `write` stores reads back in plistlib with its type, and what `read` prints
is what plistlib finds in the file, in the form `defaults` prints it.

    python3 defaults_test.py VELMO
"""

import datetime
import os
import plistlib
import re
import subprocess
import sys
import tempfile
import unittest

VELMO = sys.argv.pop(1) if len(sys.argv) > 1 else 'velmo'
DOMAIN = 'lan.kavor.velmo.test'


def parse_old_style(text):
    """The old-style text `defaults read` prints, as Python values; every leaf is text,
    except data, which `defaults` prints as {length = N, bytes = 0x...}."""
    tokens = re.findall(r'"(?:[^"\\]|\\.)*"|\{length = \d+, bytes = 0x[0-9a-f]*\}|[A-Za-z0-9]+|[(){};,=]', text)
    position = 0

    def take():
        nonlocal position
        position += 1
        return tokens[position - 1]

    def unquote(token):
        body = token[1:-1]
        body = re.sub(r'\\U([0-9a-f]{4})', lambda m: chr(int(m.group(1), 16)), body)
        body = body.encode('utf-16', 'surrogatepass').decode('utf-16')
        return re.sub(r'\\(.)', lambda m: {'n': '\n', 't': '\t', 'r': '\r'}.get(m.group(1), m.group(1)), body)

    def value():
        token = take()
        if token == '(':
            items = []
            while tokens[position] != ')':
                items.append(value())
                if tokens[position] == ',':
                    take()
            take()
            return items
        if token == '{':
            entries = {}
            while tokens[position] != '}':
                key = value()
                assert take() == '='
                entries[key] = value()
                assert take() == ';'
            take()
            return entries
        if token.startswith('{length'):
            return bytes.fromhex(token.split('0x')[1][:-1])
        return unquote(token) if token.startswith('"') else token

    parsed = value()
    assert position == len(tokens), tokens[position:]
    return parsed


def as_defaults_prints(value):
    """A plistlib value in the form `defaults` gives it: text for every leaf but data."""
    if isinstance(value, bool):
        return '1' if value else '0'
    if isinstance(value, int):
        return str(value)
    if isinstance(value, float):
        return str(int(value)) if value.is_integer() and abs(value) < 1e16 else repr(value)
    if isinstance(value, datetime.datetime):
        return value.strftime('%Y-%m-%d %H:%M:%S +0000')
    if isinstance(value, list):
        return [as_defaults_prints(item) for item in value]
    if isinstance(value, dict):
        return {key: as_defaults_prints(item) for key, item in value.items()}
    return value


class Defaults(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.root = self.folder.name
        self.preferences = os.path.join(self.root, 'var/mobile/Library/Preferences')
        os.makedirs(self.preferences)

    def tearDown(self):
        self.folder.cleanup()

    def velmo(self, *words, status=0):
        done = subprocess.run([VELMO, 'defaults', '--root', self.root, *words], capture_output=True, text=True)
        self.assertEqual(done.returncode, status, (words, done.stdout, done.stderr))
        return done

    def file(self, domain=DOMAIN):
        return os.path.join(self.preferences, domain + '.plist')

    def stored(self, domain=DOMAIN):
        with open(self.file(domain), 'rb') as f:
            return plistlib.load(f)

    def test_write_stores_each_type_as_plistlib_reads_it(self):
        cases = [
            (['-string', '42'], '42'),
            (['plain text'], 'plain text'),
            (['5'], '5'),  # a plain word is text, as in defaults
            (['-int', '-7'], -7),
            (['-integer', '9223372036854775807'], 2**63 - 1),
            (['-float', '0.1'], 0.1),
            (['-bool', 'YES'], True),
            (['-boolean', 'false'], False),
            (['-date', '2024-01-02 03:04:05 +0000'], datetime.datetime(2024, 1, 2, 3, 4, 5)),
            (['-date', '2024-01-02 05:04:05 +0200'], datetime.datetime(2024, 1, 2, 3, 4, 5)),
            (['-data', '00ff10'], b'\x00\xff\x10'),
            (['-array', 'a', '-int', '2', '-bool', 'no'], ['a', 2, False]),
            (['-dict', 'k', 'v', 'n', '-float', '2.5'], {'k': 'v', 'n': 2.5}),
            (['(a, "b c", {x = y;})'], ['a', 'b c', {'x': 'y'}]),
            (['"\\U5e7f\\U544a"'], '广告'),
        ]
        for index, (words, expected) in enumerate(cases):
            self.velmo('write', DOMAIN, 'key%d' % index, *words)
        stored = self.stored()
        for index, (words, expected) in enumerate(cases):
            with self.subTest(words=words):
                self.assertEqual(stored['key%d' % index], expected)
                self.assertIs(type(stored['key%d' % index]), type(expected))

    def test_array_add_and_dict_add_grow_what_is_there(self):
        self.velmo('write', DOMAIN, 'list', '-array', 'a')
        self.velmo('write', DOMAIN, 'list', '-array-add', 'b', '-int', '3')
        self.velmo('write', DOMAIN, 'map', '-dict-add', 'k', 'v')
        self.velmo('write', DOMAIN, 'map', '-dict-add', 'l', '-bool', 'yes')
        self.assertEqual(self.stored(), {'list': ['a', 'b', 3], 'map': {'k': 'v', 'l': True}})
        self.velmo('write', DOMAIN, 'map', '-array-add', 'x', status=1)
        self.assertEqual(self.stored()['map'], {'k': 'v', 'l': True}, 'a refused write changes nothing')

    def test_bad_values_are_refused_and_change_nothing(self):
        self.velmo('write', DOMAIN, 'kept', '-int', '1')
        for words in (['-int', '1.5'], ['-float', 'x'], ['-bool', 'maybe'], ['-date', 'tomorrow'],
                      ['-data', 'abc'], ['-int'], ['-dict', 'lonely'], ['-color', 'red']):
            with self.subTest(words=words):
                self.velmo('write', DOMAIN, 'key', *words, status=1)
        self.assertEqual(self.stored(), {'kept': 1})
        for domain in ('../escape', 'a/b', ''):
            self.velmo('write', domain, 'key', 'value', status=1)
        self.assertEqual(sorted(os.listdir(self.preferences)), [DOMAIN + '.plist'])

    def test_read_prints_what_plistlib_finds(self):
        value = {
            'enabled': True, 'off': False, 'count': 12, 'negative': -3, 'ratio': 0.25, 'whole': 2.0,
            'name': 'Velmo', 'spaced': 'two words', 'quote': 'say "hi"\nnext', 'han': '广告 😀',
            'when': datetime.datetime(2021, 3, 4, 5, 6, 7), 'bytes': b'\x01\x02\xfe',
            'Enabled': [{'sectionID': 'com.tencent.xin', 'mode': 'blacklist', 'items': [
                {'type': 'message', 'method': 'regular', 'keyword': '^\\d+$'}]}],
            'empty': [], 'nothing': {},
        }
        with open(self.file(), 'wb') as f:
            plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)
        read = parse_old_style(self.velmo('read', DOMAIN).stdout)
        self.assertEqual(read, as_defaults_prints(self.stored()))
        for key in ('enabled', 'count', 'ratio', 'whole', 'name', 'quote', 'han', 'when'):
            with self.subTest(key=key):
                self.assertEqual(self.velmo('read', DOMAIN, key).stdout, as_defaults_prints(value[key]) + '\n')
        types = {'enabled': 'boolean', 'count': 'integer', 'ratio': 'float', 'name': 'string', 'when': 'date',
                 'bytes': 'data', 'Enabled': 'array', 'nothing': 'dictionary'}
        for key, name in types.items():
            self.assertEqual(self.velmo('read-type', DOMAIN, key).stdout, 'Type is %s\n' % name)

    def test_missing_domains_and_keys_are_said(self):
        self.assertIn('Domain lan.none does not exist', self.velmo('read', 'lan.none', status=1).stderr)
        self.velmo('write', DOMAIN, 'a', 'b')
        self.assertIn('(%s, nope) does not exist' % DOMAIN, self.velmo('read', DOMAIN, 'nope', status=1).stderr)
        self.velmo('delete', DOMAIN, 'nope', status=1)
        self.velmo('delete', 'lan.none', status=1)

    def test_domains_delete_and_a_whole_domain_write(self):
        self.velmo('write', 'lan.b', '{a = 1; list = (x, y);}')
        self.velmo('write', 'lan.a', 'k', 'v')
        self.assertEqual(self.stored('lan.b'), {'a': '1', 'list': ['x', 'y']})
        self.assertEqual(self.velmo('domains').stdout, 'lan.a, lan.b\n')
        self.velmo('write', 'lan.b', 'not a dictionary', status=1)
        self.velmo('delete', 'lan.b', 'a')
        self.assertEqual(self.stored('lan.b'), {'list': ['x', 'y']})
        self.velmo('delete', 'lan.b')
        self.assertFalse(os.path.exists(self.file('lan.b')))
        everything = parse_old_style(self.velmo('read').stdout)
        self.assertEqual(everything, {'lan.a': {'k': 'v'}})

    def test_an_unreadable_domain_is_kept_beside_the_new_file(self):
        with open(self.file(), 'wb') as f:
            f.write(b'not a property list')
        self.velmo('read', DOMAIN, status=1)
        self.velmo('write', DOMAIN, 'k', 'v')
        self.assertEqual(self.stored(), {'k': 'v'})
        with open(self.file() + '.unreadable', 'rb') as f:
            self.assertEqual(f.read(), b'not a property list')


if __name__ == '__main__':
    unittest.main(verbosity=2)
