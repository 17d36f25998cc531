/**
 * The English catalog: the reference for every other language (same keys) and the fallback for any key a
 * language lacks. ICU message syntax; keys are grouped by screen.
 */
export const en = {
  app: {
    /** The window's title for a screen; {screen} is the screen's name, Halvern the product's. */
    documentTitle: '{screen} – Halvern',
    /** Name of the sign-in screen in the window's title. */
    signInScreen: 'Sign in',
  },
  auth: {
    /** Sign-in screen title. */
    welcomeBack: 'Welcome back',
    /** Sign-in screen line under the title. */
    subtitle: 'Sign in to start live coaching',
    /** The button that opens the system browser for sign-in. */
    signIn: 'Sign in with Halvern',
  },
  sidebar: {
    /** Caption above the current workspace in the navigation column (shown in capitals). */
    workspace: 'Workspace',
    /** Placeholder of the search field in the workspace menu. */
    workspaceSearch: 'Search workspaces…',
    /** Shown in the workspace menu when the search matches no workspace. */
    noWorkspaceMatch: 'No matching workspaces',
    /** Accessible name of the workspace menu button. */
    switchWorkspace: 'Switch workspace',
    /** Navigation entry to the list of meetings. */
    liveSessions: 'Meetings',
    /** Theme entry in the dark colour scheme. */
    dark: 'Dark',
    /** Theme entry in the light colour scheme. */
    light: 'Light',
    /** Burger button of the narrow layout. */
    toggleSidebar: 'Toggle sidebar',
    /** Button that closes the navigation column in the narrow layout. */
    closeSidebar: 'Close sidebar',
    /** Button that narrows the navigation column to icons. */
    collapseSidebar: 'Collapse sidebar',
    /** Button that widens the navigation column again. */
    expandSidebar: 'Expand sidebar',
  },
  user: {
    /** Accessible name of the avatar button that opens the user menu. */
    accountMenu: 'Account and preferences',
    /** Second line of the theme entry, under the current scheme ("Dark" or "Light"). */
    theme: 'Theme',
    /** Red entry at the bottom of the user menu. */
    signOut: 'Sign out',
    /** Caption of the preferences in the user menu. */
    preferences: 'Preferences',
    /** Caption of the language list. */
    language: 'Language',
    /** Entry that opens the screen-sharing choices. */
    screenSharing: 'Screen sharing',
    /** Switch: the main window is visible to screen sharing. */
    screenSharingApp: 'App window',
    /** Switch: the coaching widget is visible to screen sharing. */
    screenSharingWidget: 'Coaching widget',
    /** Second line: both windows are visible to screen sharing. */
    screenSharingBoth: 'App + widget visible',
    /** Second line: only the main window is visible to screen sharing. */
    screenSharingAppOnly: 'App visible',
    /** Second line: only the widget is visible to screen sharing. */
    screenSharingWidgetOnly: 'Widget visible',
    /** Second line: neither window is visible to screen sharing. */
    screenSharingNone: 'Hidden from sharing',
    /** Second line on a system that cannot keep windows out of screen sharing. */
    screenSharingUnsupported: 'Always visible on this system',
    /** Note under the screen-sharing switches on such a system. */
    screenSharingUnsupportedNote: "This system can't hide windows from screen sharing.",
    /** Entry with a switch: open the widget by itself when a meeting starts. */
    autoOpenWidget: 'Auto-open widget',
    /** Second line while auto-open is on. */
    autoOpenWidgetOn: 'Opens when the bot joins',
    /** Second line while auto-open is off. */
    autoOpenWidgetOff: 'Opens when you click the notification',
  },
  liveSessionBadge: {
    /** Title of the live meeting when it has none. */
    fallbackTitle: 'Live session',
    /** Tooltip of the live badge; {title} is the meeting title. */
    goTo: 'Go to: {title}',
    /** Label of the live badge (shown in capitals). */
    live: 'Live',
  },
  credits: {
    /** Under the e-mail when few live minutes remain. */
    minutesLeft: '{remaining, number} min left',
    /** Under the e-mail otherwise; {allocated, number} is the month's allowance. */
    minutesUsage: '{remaining, number} of {allocated, number} min left',
  },
  updater: {
    checkForUpdates: 'Check for updates',
    upToDate: "You're on the latest version",
    stateChecking: 'Checking…',
    stateAvailable: 'Update available',
    stateDownloading: 'Downloading in the background',
    /** Banner during a download the user started; {progress, number} is a whole percentage. */
    downloadingNow: 'Downloading Halvern… {progress, number}%',
    stateReady: 'Ready to install',
    stateDeferred: 'Paused during your live session',
    stateInstalling: 'Installing…',
    stateFailed: 'Update check failed',
    ready: 'Halvern {version} is ready to install.',
    deferredDuringSession: 'Halvern {version} will download after your live session ends.',
    /** {error} is the failure's own text. */
    failed: 'Update failed: {error}',
    installing: 'Installing update — Halvern will restart…',
    /** The only text on screen while a pending update installs at start-up. */
    installingOnStartup: 'Installing update…',
    restartNow: 'Restart now',
    downloadNow: 'Download now',
    later: 'Later',
    tryAgain: 'Try again',
    /** Accessible name of the banner's close button. */
    dismiss: 'Dismiss',
  },
  placeholders: {
    /** Heading of the meetings screen until the list is available. */
    sessionsTitle: 'Meetings',
    sessionsBody: 'Your recent and upcoming coached meetings will appear here.',
    /** Heading of the interim live view when the meeting has no title. */
    liveTitle: 'Live session',
    backToMeetings: 'Back to meetings',
    /** Line under the heading of the interim live view. */
    liveInterimNote: "A simplified view of this meeting's live transcript and coaching.",
    /** State of one live stream; {stream} is transcript or coaching, {status} idle, connecting, reconnecting, open or error. */
    liveStreamStatus:
      '{stream, select, transcript {Transcript} other {Coaching}}: {status, select, connecting {connecting…} reconnecting {reconnecting…} open {live} error {connection problem} other {not connected}}',
    /** Title of the notice shown while a live stream is retried after a failure; the failure's own text follows. */
    liveReconnecting: 'The live connection was interrupted. Reconnecting…',
    /** Shown when the sign-in can no longer be renewed and the live streams have stopped. */
    liveSessionExpired: 'Your session has expired. Sign in again to keep receiving live coaching.',
    /** Heading and accessible name of the transcript. */
    liveTranscript: 'Transcript',
    liveTranscriptEmpty: 'Waiting for the conversation to start…',
    /** Heading and accessible name of the coaching tips. */
    liveTips: 'Tips',
    liveTipsEmpty: 'Tips appear here as the conversation unfolds.',
    /** Caption of the tip whose text is still arriving. */
    liveTipWriting: 'Tip being written',
    /** Shown while the coach works on a tip whose first words have not arrived. */
    liveTipPreparing: 'Preparing a tip…',
    /** Above an answer; {question} is what the user asked. */
    liveQuestion: 'You asked: {question}',
    /** Heading and accessible name of the buyers on the call. */
    liveBuyers: 'Buyers',
    liveBuyersEmpty: 'The people you are selling to appear here once the coach recognises them.',
    /** How well the seller gets on with a buyer; {score, number} is 0 to 100. */
    liveCompatibility: '{score, number}% match',
    /** Marks of the coach's advice on a buyer: what to do and what to avoid (read out before the advice). */
    liveBuyerDo: 'Do',
    liveBuyerAvoid: 'Avoid',
    /** Heading of the floating widget until it is available. */
    widgetTitle: 'Coaching widget',
    widgetBody: 'Live tips for this meeting will appear here.',
  },
};

/** The shape every catalog follows. */
export type Messages = typeof en;
