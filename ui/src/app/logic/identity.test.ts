import { describe, expect, it } from 'vitest';
import { displayName, filterByName, initials, workspaceLetter, type PersonName } from './identity';

const person = (firstName: string | null, lastName: string | null, email = 'ana@example.com'): PersonName => ({
  firstName,
  lastName,
  email,
});

describe('display name and initials', () => {
  it.each([
    ['both names', person('Ana', 'Silva'), 'Ana Silva', 'AS'],
    ['lower-case names', person('ana', 'silva'), 'ana silva', 'AS'],
    ['first name only', person('Ana', null), 'Ana', 'A'],
    ['last name only', person(null, 'Silva'), 'Silva', 'S'],
    ['blank names count as absent', person('  ', ''), 'ana@example.com', 'A'],
    ['no names', person(null, null, 'zoe@example.com'), 'zoe@example.com', 'Z'],
    ['names are trimmed', person(' Ana ', ' Silva '), 'Ana Silva', 'AS'],
    ['Greek names', person('ελένη', 'παππά'), 'ελένη παππά', 'ΕΠ'],
  ])('%s', (_why, input, name, letters) => {
    expect(displayName(input)).toBe(name);
    expect(initials(input)).toBe(letters);
  });
});

describe('workspaceLetter', () => {
  it.each([
    ['Acme Corp', 'A'],
    ['acme corp', 'A'],
    ['  northwind traders', 'N'],
    ['', '?'],
    ['   ', '?'],
    ['élan', 'É'],
    ['𝒜lpha team', '𝒜'],
  ])('%j gives %s', (name, letter) => {
    expect(workspaceLetter(name)).toBe(letter);
  });
});

describe('filterByName', () => {
  const items = [{ name: 'Acme Sales' }, { name: 'Northwind' }, { name: 'ACME Europe' }];

  it('matches a case-insensitive substring', () => {
    expect(filterByName(items, 'acme').map((i) => i.name)).toEqual(['Acme Sales', 'ACME Europe']);
    expect(filterByName(items, 'WIND').map((i) => i.name)).toEqual(['Northwind']);
  });

  it('keeps everything for a blank query and nothing for a miss', () => {
    expect(filterByName(items, '  ')).toHaveLength(3);
    expect(filterByName(items, 'globex')).toEqual([]);
  });
});
