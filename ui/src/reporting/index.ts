/**
 * Error capture for the transport layers: they report here, and the analytics client registers itself as the
 * receiver at page start. Kept below both so that neither depends on the other.
 */
export { clipReportedError, clipReportedProperties, reportError, setErrorReporter } from './error-report';
