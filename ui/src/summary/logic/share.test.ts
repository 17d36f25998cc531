import { describe, expect, it } from 'vitest';
import { parseAddresses } from './addresses';
import { isShareRequestError, ShareRequestError } from './share-error';
import {
  canSend,
  initialShareDialogState,
  shareDialogReducer,
  shareRequestBody,
  showsInternalWarning,
  type ShareDialogAction,
  type ShareDialogState,
} from './share-dialog';

function run(actions: ShareDialogAction[], from: ShareDialogState = initialShareDialogState): ShareDialogState {
  return actions.reduce(shareDialogReducer, from);
}

function addresses(n: number): string[] {
  return Array.from({ length: n }, (_, i) => `person${i}@example.com`);
}

describe('parseAddresses', () => {
  it.each<[string, string, string[], ReturnType<typeof parseAddresses>]>([
    ['an empty field does nothing', '   ', [], { kind: 'empty' }],
    ['one address is lower-cased', ' Dana@Example.COM ', [], { kind: 'ok', added: ['dana@example.com'] }],
    [
      'whitespace, commas and semicolons all separate',
      'a@x.io, b@y.org;c@z.net\td@w.com',
      [],
      { kind: 'ok', added: ['a@x.io', 'b@y.org', 'c@z.net', 'd@w.com'] },
    ],
    [
      'a duplicate in capitals counts once and a dotless domain is dropped',
      'sam@acme.com, SAM@ACME.COM; sam@acme',
      [],
      { kind: 'ok', added: ['sam@acme.com'] },
    ],
    ['a dotless domain alone is invalid', 'sam@acme', [], { kind: 'invalid' }],
    ['text without "@" is invalid', 'sam acme.com', [], { kind: 'invalid' }],
    ['a one-letter top-level domain is invalid', 'sam@acme.c', [], { kind: 'invalid' }],
    ['two "@" are invalid', 'sam@@acme.com', [], { kind: 'invalid' }],
    ['an address chosen already is not added again', 'sam@acme.com', ['Sam@acme.com'], { kind: 'invalid' }],
    ['new ones are added beside one chosen already', 'sam@acme.com kim@acme.com', ['sam@acme.com'], { kind: 'ok', added: ['kim@acme.com'] }],
    ['twenty in all is allowed', 'new@acme.com', addresses(19), { kind: 'ok', added: ['new@acme.com'] }],
    ['two new beside nineteen break the limit and add neither', 'a@acme.com b@acme.com', addresses(19), { kind: 'limit' }],
  ])('%s', (_why, text, chosen, expected) => {
    expect(parseAddresses(text, chosen)).toEqual(expected);
  });
});

describe('isShareRequestError', () => {
  it.each<[string, unknown, boolean]>([
    ['an instance', new ShareRequestError('share failed: 500', 500), true],
    ['a plain object with the name and a numeric status', { name: 'ShareRequestError', status: 404 }, true],
    ['a status that is not a number', { name: 'ShareRequestError', status: '404' }, false],
    ['another error with a status', Object.assign(new Error('x'), { status: 404 }), false],
    ['no status', { name: 'ShareRequestError' }, false],
    ['null', null, false],
    ['a string', 'ShareRequestError', false],
  ])('%s → %s', (_why, error, expected) => {
    expect(isShareRequestError(error)).toBe(expected);
  });
});

describe('share dialog state', () => {
  it('starts afresh when the options arrive, with only the overview picked when offered', () => {
    const used = run([
      { type: 'toggleTeammate', key: 'u1' },
      { type: 'fieldChanged', text: 'half@' },
      { type: 'noteChanged', text: 'hi' },
      { type: 'searchChanged', text: 'da' },
    ]);
    expect(run([{ type: 'optionsArrived', sectionKeys: ['overview', 'risks'] }], used)).toEqual({
      ...initialShareDialogState,
      sections: ['overview'],
    });
    expect(run([{ type: 'optionsArrived', sectionKeys: ['risks'] }], used).sections).toEqual([]);
  });

  it('refuses the 21st external recipient from the attendee list and says so under the field', () => {
    const full = run([{ type: 'fieldChanged', text: addresses(20).join(' ') }, { type: 'addTyped' }]);
    expect(full.manual).toHaveLength(20);
    const refused = run([{ type: 'toggleAttendee', email: 'buyer@acme.com' }], full);
    expect(refused.attendees).toEqual([]);
    expect(refused.fieldError).toBe('limit');
    // A teammate is not external and still fits.
    expect(run([{ type: 'toggleTeammate', key: 'u1' }], full).teammates).toEqual(['u1']);
  });

  it('keeps what was typed when the address is refused, and typing clears the message', () => {
    const refused = run([{ type: 'fieldChanged', text: 'Sam@acme' }, { type: 'addTyped' }]);
    expect(refused).toMatchObject({ field: 'Sam@acme', fieldError: 'invalid', manual: [] });
    expect(run([{ type: 'fieldChanged', text: 'Sam@acme.com' }], refused).fieldError).toBeNull();
  });

  it.each<[string, ShareDialogAction]>([
    ['a recipient', { type: 'toggleTeammate', key: 'u2' }],
    ['a section', { type: 'toggleSection', key: 'risks' }],
    ['the note', { type: 'noteChanged', text: 'x' }],
    ['clearing', { type: 'clearRecipients' }],
  ])('a change of %s clears the sent state and the error line', (_why, action) => {
    const sent = run([{ type: 'sendSucceeded', result: { sent: 2, failed: [] }, teammates: [] }]);
    expect(sent.sentCount).toBe(2);
    expect(run([action], sent).sentCount).toBeNull();
    const failed = run([{ type: 'sendFailed' }]);
    expect(run([action], failed).error).toBeNull();
  });

  describe('after a partial delivery only the recipients it missed stay picked', () => {
    const teammates = [
      { email: 'kim@halvern.example', userId: 'u-kim' },
      { email: 'lou@halvern.example', userId: 'u-lou' },
      { email: 'noid@halvern.example' },
    ];
    const picked = run([
      { type: 'optionsArrived', sectionKeys: ['overview'] },
      { type: 'toggleTeammate', key: 'u-kim' },
      { type: 'toggleTeammate', key: 'u-lou' },
      { type: 'toggleTeammate', key: 'noid@halvern.example' },
      { type: 'toggleAttendee', email: 'priya@acme.example' },
      { type: 'toggleAttendee', email: 'raj@acme.example' },
      { type: 'fieldChanged', text: 'typed@acme.example other@acme.example' },
      { type: 'addTyped' },
      { type: 'noteChanged', text: 'Thanks' },
    ]);
    it.each<[string, string[], Partial<ShareDialogState>]>([
      [
        'a teammate (matched by e-mail to the picked id), an attendee and a typed address, in any case',
        ['LOU@halvern.example', 'Raj@acme.example', 'other@acme.example'],
        { teammates: ['u-lou'], attendees: ['raj@acme.example'], manual: ['other@acme.example'] },
      ],
      [
        'a teammate picked by e-mail',
        ['noid@halvern.example'],
        { teammates: ['noid@halvern.example'], attendees: [], manual: [] },
      ],
      ['an address nobody picked: nothing stays', ['stranger@acme.example'], { teammates: [], attendees: [], manual: [] }],
    ])('%s', (_why, failed, kept) => {
      const state = run([{ type: 'sendSucceeded', result: { sent: 3, failed }, teammates }], picked);
      expect(state).toMatchObject({ ...kept, sentCount: null, error: { kind: 'partial', emails: failed } });
      // Sections and the note stay, so sending again reaches the missed ones with the same recap.
      expect(state.sections).toEqual(['overview']);
      expect(state.note).toBe('Thanks');
    });
  });

  it('allows sending only with options, a section and a recipient, and not twice', () => {
    const ready = run([
      { type: 'optionsArrived', sectionKeys: ['overview'] },
      { type: 'toggleTeammate', key: 'u1' },
    ]);
    expect(canSend(ready, true, false)).toBe(true);
    expect(canSend(ready, false, false)).toBe(false);
    expect(canSend(ready, true, true)).toBe(false);
    expect(canSend(run([{ type: 'selectSections', keys: [] }], ready), true, false)).toBe(false);
    expect(canSend(run([{ type: 'clearRecipients' }], ready), true, false)).toBe(false);
    expect(canSend(run([{ type: 'sendSucceeded', result: { sent: 1, failed: [] }, teammates: [] }], ready), true, false)).toBe(false);
  });

  it('builds the request body from the picks, the external union once each, and the trimmed note only when given', () => {
    const state = run([
      { type: 'optionsArrived', sectionKeys: ['overview', 'risks'] },
      { type: 'toggleSection', key: 'risks' },
      { type: 'toggleTeammate', key: 'u1' },
      { type: 'toggleTeammate', key: 'kim@halvern.example' },
      { type: 'toggleAttendee', email: 'priya@acme.example' },
      { type: 'fieldChanged', text: 'PRIYA@acme.example, new@acme.example' },
      { type: 'addTyped' },
      { type: 'noteChanged', text: '  Thanks!  ' },
    ]);
    expect(shareRequestBody(state, 'org-1')).toEqual({
      organizationId: 'org-1',
      sectionKeys: ['overview', 'risks'],
      teammateUserIds: ['u1', 'kim@halvern.example'],
      externalEmails: ['priya@acme.example', 'new@acme.example'],
      note: 'Thanks!',
    });
    expect(shareRequestBody(run([{ type: 'noteChanged', text: ' \n ' }], state), 'org-1')).not.toHaveProperty('note');
  });

  it('keeps at most 2,000 characters of a pasted note', () => {
    expect(run([{ type: 'noteChanged', text: 'x'.repeat(10_000) }]).note).toHaveLength(2000);
  });

  it('warns only when an internal section goes to someone outside', () => {
    const sections = [
      { key: 'risks', label: 'Risks', itemCount: 2, internalOnly: true, preview: '' },
      { key: 'overview', label: 'Overview', itemCount: null, internalOnly: false, preview: '' },
    ];
    const teammatesOnly = run([
      { type: 'toggleSection', key: 'risks' },
      { type: 'toggleTeammate', key: 'u1' },
    ]);
    expect(showsInternalWarning(teammatesOnly, sections)).toBe(false);
    const withExternal = run([{ type: 'fieldChanged', text: 'a@acme.com' }, { type: 'addTyped' }], teammatesOnly);
    expect(showsInternalWarning(withExternal, sections)).toBe(true);
    expect(showsInternalWarning(run([{ type: 'toggleSection', key: 'risks' }], withExternal), sections)).toBe(false);
  });
});
