/**
 * The summary tab and its share dialog (`liveSession.summary` in every catalog). The share texts with placeholders
 * are filled by plain substitution (their values are addresses and the service's own labels), so they keep no ICU
 * plural or select.
 */
export const summaryEn = {
  /** Before the row of section pills. */
  jumpTo: 'Jump to',
  /** One option of the section select in a narrow view: the section and its number of rows. */
  jumpOption: '{label} ({count, number})',
  copyButton: 'Copy summary',
  copiedLabel: 'Copied',
  /** Shown when the text could not be put on the clipboard. */
  copyFailed: "Couldn't copy the summary. Select the text and press Ctrl+C instead.",
  shareButton: 'Share',
  /** Caption of the overview; also the first line of the copied text. */
  callSummary: 'Call summary',
  /** Before how an objection was handled. */
  handlingLabel: 'How it was handled',
  showAll: 'Show all {count, number}',
  showLess: 'Show less',
  /** Read out for a section's row count. */
  rowCount: '{count, plural, one {# item} other {# items}}',
  pendingTitle: 'Writing the summary',
  pendingReason: 'This usually takes a few minutes after the call ends. It will appear here on its own.',
  emptyTitle: 'No summary for this call',
  emptyReason: 'No meeting summary was generated for this call.',
  /** Labels of the fixed sections. */
  sections: {
    actionItems: 'Action items',
    nextSteps: 'Next steps',
    keyTakeaways: 'Key points',
    buyingSignals: 'Buying signals',
    objections: 'Objections',
    risks: 'Risks',
    unansweredQuestions: 'Unanswered questions',
  },
  share: {
    modalTitle: 'Share summary',
    viaEmailPill: 'VIA EMAIL',
    /** {value} is the service's own wording of when the call ended. */
    endedAtTemplate: 'Ended {value}',
    sublineSuffix: 'pick recipients and the sections they receive.',
    loading: 'Loading share options…',
    loadErrorNoAccess: 'You no longer have access to this call.',
    loadErrorGeneric: 'Something went wrong loading share options.',
    recipientsLabel: 'RECIPIENTS',
    clear: 'Clear',
    searchPlaceholder: 'Search teammates',
    /** Accessible name of the list of people to pick. */
    recipientListLabel: 'People to send to',
    /** Shown when the search matches nobody. */
    noMatches: 'Nobody matches your search.',
    externalLabel: 'EXTERNAL',
    externalPlaceholder: 'name@company.com',
    /** Accessible name of the address field. */
    externalFieldLabel: 'External email addresses',
    addButton: 'Add',
    /** Accessible name of a typed address's remove button. */
    removeAddress: 'Remove {email}',
    externalHelp: 'External recipients only see the sections selected here.',
    externalAttendeeBadge: 'EXTERNAL',
    wasOnCall: 'Was on this call',
    /** {date} is a short month and day. */
    alreadyReceived: 'Received the recap on {date}',
    sectionsLabel: 'SUMMARY SECTIONS',
    sectionsSubcopy: "From this call's summary configuration. Deselect anything you don't want to send.",
    selectAll: 'Select all',
    none: 'None',
    internalBadge: 'INTERNAL',
    internalTooltip: 'Written for your internal team — think before sending it outside your organization.',
    customBadge: 'CUSTOM',
    messageLabel: 'MESSAGE',
    messagePlaceholder: 'Add a short note for the recipients (optional)',
    internalWarning:
      'These sections were written for your internal team. Sending will include them for recipients outside your organization.',
    cancel: 'Cancel',
    send: 'Send summary',
    sent: 'Sent ✓',
    externalLimitReached: 'You can add up to {max} external recipients.',
    externalInvalidEmail: 'Enter a valid email address.',
    sentStatus: 'Summary sent to {n} recipients.',
    noRecipientsStatus: 'No recipients yet — pick teammates or add an external email.',
    statusLine: '{n} {noun} · {selected} of {sectionTotal} sections · sections come from Admin → Meeting settings',
    recipientSingular: 'recipient',
    recipientPlural: 'recipients',
    partialFailureMessage: "Some recipients couldn't be reached: {emails}",
    sendErrorMessage: 'Something went wrong sending the summary. Please try again.',
  },
};
