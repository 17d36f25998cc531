import type { summaryEn } from './summary/en';
import type { historyEn } from './history/en';
import type { postCallEn } from './post-call/en';
import type { widgetEn } from './widget/en';

/**
 * The English catalog: the reference for every other language (same keys) and the fallback for any key a
 * language lacks. ICU message syntax; keys are grouped by screen. The words of the meetings list, the widget and the
 * post-call and summary tabs are in their own files and join this catalog when their screen loads.
 */
export const en = {
  app: {
    /** The window's title for a screen; {screen} is the screen's name, Halvern the product's. */
    documentTitle: '{screen} – Halvern',
    /** Name of the sign-in screen in the window's title. */
    signInScreen: 'Sign in',
    /** Shown instead of the app when the page runs without the settings the program gives it (opened outside the program). */
    noHostConfig: 'This page runs without the settings the Halvern program gives it, so it cannot reach the service. Open it from the Halvern program.',
  },
  auth: {
    /** Sign-in screen title. */
    welcomeBack: 'Welcome back',
    /** Sign-in screen line under the title. */
    subtitle: 'Sign in to start live coaching',
    /** The button that opens the system browser for sign-in. */
    signIn: 'Sign in with Halvern',
    /** Accessible name of the spinner shown while start-up decides whether the user is signed in. */
    checkingSignIn: 'Checking your sign-in…',
    /** One line at the top of the app while the system's credential store is failing: the sign-in is not saved. */
    tokensNotKept: "Your sign-in can't be saved on this computer right now, so you'll need to sign in again after Halvern restarts.",
    /** Sign-in screen title while the browser has the sign-in page. */
    waitingTitle: 'Continue in your browser',
    /** Line under that title. */
    waitingSubtitle: 'We opened the Halvern sign-in page in your browser. Finish there, then come back here.',
    /** Line under that title when no browser could be started. */
    waitingSubtitleNoBrowser: 'Open the sign-in page in a browser on this computer to continue.',
    /** Shown with a small spinner while the sign-in page is open in the browser. */
    browserOpened: 'Waiting for your browser…',
    /** The browser could not be started; {detail} is the system's reason. */
    browserFailed: "Your browser didn't open ({detail}).",
    /** Link that opens the sign-in page again; the address is shown under it to copy. */
    openYourself: 'Open the sign-in page yourself',
    /** Accessible name of the read-only field holding the sign-in page's address. */
    signInLink: 'Sign-in page address',
    /** Button that copies the sign-in page's address. */
    copyLink: 'Copy link',
    /** The copy button right after copying. */
    copied: 'Copied',
    /** When the page may not copy by itself: the address is selected for the user. */
    copyManually: 'The link is selected: press Ctrl+C to copy it.',
    /** Stops waiting for the browser and goes back to the sign-in button. */
    cancel: 'Cancel',
    /** Shown while the sign-in that came back from the browser is being stored. */
    finishing: 'Signing you in…',
    /** The program could not prepare to receive the sign-in; {detail} is the system's reason. */
    listenerFailed: "Halvern couldn't get ready for the sign-in ({detail}). Please try again.",
    /** The browser came back without the user id or device token. */
    callbackIncomplete: 'The browser came back without your sign-in details. Please try again.',
    /** The sign-in could not be stored. */
    saveFailed: "Your sign-in couldn't be saved on this computer. Please try again.",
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
    /** Right side of a disabled screen-sharing entry on a system that cannot hide windows. */
    screenSharingNotAvailable: 'Not available',
    /** Second line of a screen-sharing entry whose window is hidden from screen sharing. */
    screenSharingHiddenDetail: 'Hidden from screen sharing',
    /** Second line of a screen-sharing entry whose window shows when the user shares the screen. */
    screenSharingVisibleDetail: 'Visible when you share your screen',
    /** Entry with a switch: open the widget by itself when a meeting starts. */
    autoOpenWidget: 'Auto-open widget',
    /** Second line while auto-open is on. */
    autoOpenWidgetOn: 'Opens when the bot joins',
    /** Second line while auto-open is off. */
    autoOpenWidgetOff: 'Opens when you click the notification',
    /** Entry of the widget's global shortcut in Preferences. */
    widgetShortcut: 'Widget shortcut',
    /** The choice that turns the global shortcut off. */
    widgetShortcutNone: 'None',
    /** Second line of the shortcut entry when another program holds the chosen keys. */
    widgetShortcutTaken: 'In use by another program',
    /** Second line of the shortcut entry where the desktop gives programs no global shortcuts. */
    widgetShortcutUnsupported: 'Not available on this desktop',
    /** Second line of the shortcut entry when the stored keys cannot be a shortcut. */
    widgetShortcutInvalid: 'Cannot be used as a shortcut',
    /** Note under the shortcut choices: what the shortcut does. */
    widgetShortcutNote: 'Shows or hides the widget for the live call from any application, and puts the cursor in its question box.',
    /** Note under the shortcut choices; {shortcut} is the key combination, such as Ctrl+Alt+Space. */
    widgetShortcutTakenNote: '{shortcut} is in use by another program. Choose another one.',
    /** Note under the shortcut choices where the desktop gives programs no global shortcuts. */
    widgetShortcutUnsupportedNote: 'This desktop does not let programs use global shortcuts. Open the widget from Halvern instead.',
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
    /** A package manager installed the program: the program cannot update itself, the package manager does. */
    fromPackageManager: 'Halvern {version} is available. Update it with your package manager, for example: sudo apt upgrade',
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
    /** The start-up install screen: the version being installed, under "Installing update…". */
    startupVersion: 'Halvern {version}',
    /** The start-up install screen's step line during the download; {progress, number} is a whole percentage. */
    startupDownloading: 'Downloading… {progress, number}%',
    /** Accessible name of the start-up install screen's progress bar. */
    startupProgress: 'Update progress',
    /** Leaves the start-up install screen for the application; the update is offered again later. */
    startWithoutUpdating: 'Start without updating',
    /** The banner when the update's signature or content did not hold up. */
    failedDamaged: 'The download was damaged or not from Halvern — try again',
    /** The banner when the update server could not be reached. */
    failedUnreachable: "Couldn't reach the update server — check your connection and try again",
    /** Opens the failure's technical reason under the banner's text. */
    failureDetails: 'Details',
  },
  liveConnection: {
    /** How the live coaching stands, shown in the widget's bar and beside the live page's status. */
    connecting: 'Connecting…',
    reconnecting: 'Reconnecting…',
    /** The wait before the next attempt, in whole seconds. */
    reconnectingIn: 'Reconnecting in {seconds, number} s',
    unreachable: 'Stopped: service unreachable',
    unreachableRetryIn: 'Service unreachable, retry in {seconds, number} s',
    signedOut: 'Stopped: signed out',
    ended: 'Stopped: session ended',
    /** What a screen reader hears once when the state changes (no countdown, so it is not repeated). */
    announce: {
      live: 'Coaching is live',
      connecting: 'Connecting to coaching',
      reconnecting: 'Coaching connection lost, reconnecting',
      unreachable: 'Coaching stopped: the service is unreachable',
      signedOut: 'Coaching stopped: you are signed out',
      ended: 'Coaching stopped: the session ended',
    },
  },
  liveSession: {
    /** Next to the meeting title in the top bar (shown in small capitals). */
    subheader: 'Live coaching session',
    /** Title of a meeting that has none. */
    defaultSessionTitle: 'Live Session',
    topBar: {
      endedLabel: 'Ended',
      liveLabel: 'Live',
      joinedLabel: 'Joined',
      notRecordingLabel: 'Not recording',
      durationAria: 'Session duration',
      backAria: 'Back to sessions',
    },
    tabs: {
      live: 'Live',
      postCall: 'Post Call Analysis',
      summary: 'Summary',
      /** Accessible name of the tab switch in the top bar. */
      label: 'Session view',
    },
    transcript: {
      railLabel: 'Live transcript',
      emptyHeading: 'Waiting for conversation',
      emptySubtext: 'Transcript will appear here once the call starts.',
      /** Badge next to the seller's own lines. */
      youInline: 'You',
      newLines: '{count, plural, one {# new line} other {# new lines}}',
      jumpToTopAria: 'Scroll to the start of the call',
      jumpToLatestAria: 'Scroll to the latest line',
      /** Read out for the tip counter of the transcript header. */
      tipCount: '{count, plural, one {# tip} other {# tips}}',
    },
    coaching: {
      orinTipLabel: 'Orin tip',
      autoPending: 'Orin is generating a suggestion…',
      panel: {
        /** Answer shown when the coach gave none. */
        noResponse: '(No response)',
      },
    },
    context: {
      title: 'Session context',
      unsetBadge: '{count, number} UNSET',
      toggleAria: 'Toggle session context',
      callTypeLabel: 'Call Type',
      methodologyLabel: 'Methodology',
      postCallLabel: 'Post-call analysis',
      postCallDescription: 'Available after the call ends.',
      notSet: 'Not set',
      hide: 'Hide',
      buyersLabel: 'Buyers',
      compatibility: 'Compatibility {score, number}/100 · {level}',
      compatibilityNoLevel: 'Compatibility {score, number}/100',
    },
    dock: {
      latestTip: 'Latest tip',
      earlierTip: 'Earlier tip',
      tipPosition: '{index, number} / {total, number}',
      prevTipAria: 'Previous tip',
      nextTipAria: 'Next tip',
      copy: 'Copy',
      copied: 'Copied',
      /** The copy button when the text could not be put on the clipboard. */
      copyFailed: "Couldn't copy",
      jumpToMoment: 'Jump to moment',
      /** Under a tip cut after five lines: shows the rest in place, and cuts it again. */
      showMore: 'Show more',
      showLess: 'Show less',
      listeningHeading: 'Orin is listening',
      listeningSubtext: 'Tips appear here as the call unfolds.',
      askAboutThis: 'Ask about this',
      thread: 'Thread',
      hideThread: 'Hide thread',
      askAboutPrefill: 'About this tip: {hint}',
      /** Read out by screen readers when a tip is finished. */
      newTip: 'New tip from Orin: {hint}',
      /** Read out by screen readers when an answer arrives. */
      newAnswer: 'Orin answered: {hint}',
    },
    ask: {
      placeholder: 'Ask Orin anything about this call…',
      ariaLabel: 'Ask Orin',
      submitAria: 'Send message',
      sendMessage: 'Send message',
      /** Under a question whose request failed; the tagged part sends it again. */
      sendFailed: "Couldn't send — <retry>Try again</retry>",
      /** Accessible name of the row of suggested questions. */
      suggestionsLabel: 'Suggested questions',
      chips: {
        objection: {
          label: 'What objection is this?',
          message: 'What objection is the buyer raising right now and how should I handle it?',
        },
        askNext: {
          label: 'What should I ask next?',
          message: "What's the best next question to ask given where the conversation is?",
        },
        close: {
          label: 'Suggest a close',
          message: 'Suggest a closing line based on the conversation so far.',
        },
        reframe: {
          label: 'How should I reframe this?',
          message: 'How should I reframe what the buyer just said to move toward value?',
        },
      },
    },
    message: {
      /** The coach's name above its answers. */
      coachName: 'Orin',
      generating: 'Generating…',
      copy: 'Copy',
      copied: 'Copied',
      /** The copy button when the text could not be put on the clipboard. */
      copyFailed: "Couldn't copy",
      /** Accessible name of one of the user's questions in the thread. */
      question: 'Your question',
    },
    connection: {
      /** Shown while a live stream is retried after a failure. */
      reconnecting: 'The live connection was interrupted. Reconnecting…',
      /** Shown when the sign-in can no longer be renewed and the live streams have stopped. */
      sessionExpired: 'Your session has expired. Sign in again to keep receiving live coaching.',
    },
  },
};

/**
 * The shape every catalog follows: the words above, and those of the screens that load with their screen in English
 * (see screen-messages.ts), at the same places in every language.
 */
export type Messages = typeof en & {
  history: typeof historyEn;
  widget: typeof widgetEn;
  liveSession: { summary: typeof summaryEn; postCall: typeof postCallEn };
};
