import type { ReactElement } from 'react';
import type { LanguageCode } from '../i18n';

// Small drawn flags: flag emoji render as two letters on Windows and on systems without a colour emoji font.
const FLAGS: Record<LanguageCode, ReactElement> = {
  en: (
    <>
      <rect width="30" height="20" fill="#fff" />
      {[0, 2, 4, 6, 8, 10, 12].map((i) => (
        <rect key={i} y={(i * 20) / 13} width="30" height={20 / 13} fill="#b22234" />
      ))}
      <rect width="13" height={(20 * 7) / 13} fill="#3c3b6e" />
      {[1.6, 4.2, 6.8].flatMap((y) =>
        [1.3, 4, 6.7, 9.4, 12.1].map((x) => <circle key={`${x}-${y}`} cx={x} cy={y + 0.4} r="0.6" fill="#fff" />),
      )}
    </>
  ),
  es: (
    <>
      <rect width="30" height="20" fill="#aa151b" />
      <rect y="5" width="30" height="10" fill="#f1bf00" />
    </>
  ),
  it: (
    <>
      <rect width="10" height="20" fill="#009246" />
      <rect x="10" width="10" height="20" fill="#fff" />
      <rect x="20" width="10" height="20" fill="#ce2b37" />
    </>
  ),
  el: (
    <>
      <rect width="30" height="20" fill="#0d5eaf" />
      {[1, 3, 5, 7].map((i) => (
        <rect key={i} y={(i * 20) / 9} width="30" height={20 / 9} fill="#fff" />
      ))}
      <rect width={(20 * 5) / 9} height={(20 * 5) / 9} fill="#0d5eaf" />
      <rect x={(20 * 2) / 9} width={20 / 9} height={(20 * 5) / 9} fill="#fff" />
      <rect y={(20 * 2) / 9} width={(20 * 5) / 9} height={20 / 9} fill="#fff" />
    </>
  ),
  pt: (
    <>
      <rect width="30" height="20" fill="#009c3b" />
      <polygon points="15,2.5 27.5,10 15,17.5 2.5,10" fill="#ffdf00" />
      <circle cx="15" cy="10" r="4.6" fill="#002776" />
      <path d="M10.6 9.1 Q15 8 19.4 10.6" stroke="#fff" strokeWidth="0.8" fill="none" />
    </>
  ),
};

/** The flag of a language's menu entry (United States for English, Brazil for Portuguese). */
export function FlagIcon({ code, size = 18 }: { code: LanguageCode; size?: number }) {
  return (
    <svg
      width={size}
      height={(size * 2) / 3}
      viewBox="0 0 30 20"
      aria-hidden="true"
      style={{ borderRadius: 2, flex: 'none', boxShadow: '0 0 0 0.5px rgba(0,0,0,0.25)' }}
    >
      {FLAGS[code]}
    </svg>
  );
}
