/**
 * The English catalog: the reference for every other language (same keys) and the fallback for any key a
 * language lacks. ICU message syntax; keys are grouped by screen.
 */
export const en = {
  auth: {
    /** Sign-in screen title. */
    welcomeBack: 'Welcome back',
    /** Sign-in screen line under the title. */
    subtitle: 'Sign in to start live coaching',
    /** The button that opens the system browser for sign-in. */
    signIn: 'Sign in with Halvern',
  },
};

/** The shape every catalog follows. */
export type Messages = typeof en;
